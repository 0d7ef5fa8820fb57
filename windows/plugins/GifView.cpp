// GifView.spi: the picture-import plug-in for GIF files as a 32-bit Windows
// DLL of the published interface (__stdcall, plain export names). It decodes
// through the system's GIF codec (Windows Imaging Component) and hands back
// the first image as a 32-bit bottom-up bitmap.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugins/GifViewShared.h"
#include "wic/WicPicture.h"

#define SPI_API extern "C" __declspec(dllexport)

// Filled by GetPictureInfo: 28 bytes, width at bytes 8..11, height at 12..15.
struct PictureInfo {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  WORD xDensity;
  WORD yDensity;
  int16_t colorDepth;
  HLOCAL info;  // text information: none
};
static_assert(sizeof(PictureInfo) == 28 && offsetof(PictureInfo, width) == 8 &&
              offsetof(PictureInfo, height) == 12);

typedef int32_t(__stdcall* ProgressCallback)(int32_t done, int32_t all, int32_t data);

SPI_API int32_t __stdcall GetPluginInfo(int32_t number, char* text, int32_t size);
SPI_API int32_t __stdcall IsSupported(const char* fileName, uintptr_t handleOrHead);
SPI_API int32_t __stdcall GetPictureInfo(const char* source, int32_t length, uint32_t flag, PictureInfo* info);
SPI_API int32_t __stdcall GetPicture(const char* source, int32_t length, uint32_t flag, HLOCAL* bitmapInfo,
                                     HLOCAL* pixels, ProgressCallback progress, int32_t data);

namespace {

// Results of the interface.
constexpr int32_t kSuccess = 0;
constexpr int32_t kNotImplemented = -1;
constexpr int32_t kAborted = 1;
constexpr int32_t kUnknownFormat = 2;
constexpr int32_t kBrokenData = 3;
constexpr int32_t kNoMemory = 4;

// The file's first bytes through the handle the host holds, from offset 0
// whatever the handle's position (which is left at the bytes read).
bool ReadHead(HANDLE file, char* head, DWORD size) {
  OVERLAPPED at{};
  DWORD got = 0;
  return ReadFile(file, head, size, &got, &at) && got == size;
}

}  // namespace

int32_t __stdcall GetPluginInfo(int32_t number, char* text, int32_t size) {
  static const char* const kInfo[] = {"00IN", "GifView (Corvalen 2.20 sample plug-in)", "*.gif", "GIF"};
  if (number < 0 || number >= 4 || text == nullptr || size <= 0) return 0;
  const size_t length = strnlen(kInfo[number], static_cast<size_t>(size) - 1);
  std::memcpy(text, kInfo[number], length);
  text[length] = '\0';
  return static_cast<int32_t>(length);
}

int32_t __stdcall IsSupported(const char* /*fileName*/, uintptr_t handleOrHead) {
  // A value whose high word is 0 is the handle of the file the host holds
  // open; anything else points at the file's first bytes read by the host.
  char head[6];
  if ((handleOrHead & 0xFFFF0000u) != 0) {
    std::memcpy(head, reinterpret_cast<const char*>(handleOrHead), sizeof head);
  } else if (!ReadHead(reinterpret_cast<HANDLE>(handleOrHead), head, sizeof head)) {
    return 0;
  }
  return gifview::IsGifStamp(head) ? 1 : 0;
}

int32_t __stdcall GetPictureInfo(const char* source, int32_t length, uint32_t flag, PictureInfo* info) {
  if (info == nullptr || !gifview::FromFile(flag)) return kNotImplemented;
  const wic::Picture picture(source, length);
  if (!picture.Is(GUID_ContainerFormatGif)) return kUnknownFormat;
  *info = PictureInfo{};
  info->width = picture.width();
  info->height = picture.height();
  info->colorDepth = 32;
  return kSuccess;
}

int32_t __stdcall GetPicture(const char* source, int32_t length, uint32_t flag, HLOCAL* bitmapInfo,
                             HLOCAL* pixels, ProgressCallback progress, int32_t data) {
  if (bitmapInfo == nullptr || pixels == nullptr || !gifview::FromFile(flag)) return kNotImplemented;
  *bitmapInfo = nullptr;
  *pixels = nullptr;
  if (progress != nullptr && progress(0, 1, data) != 0) return kAborted;
  const wic::Picture picture(source, length);
  if (!picture.Is(GUID_ContainerFormatGif)) return kUnknownFormat;

  const uint32_t stride = static_cast<uint32_t>(picture.width()) * 4;
  gifview::LocalBlock infoBlock(sizeof(BITMAPINFOHEADER));
  gifview::LocalBlock pixelBlock(static_cast<size_t>(stride) * static_cast<size_t>(picture.height()));
  if (infoBlock.memory() == nullptr || pixelBlock.memory() == nullptr) return kNoMemory;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.width();
  header.biHeight = picture.height();  // positive: rows bottom-up
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = stride * static_cast<uint32_t>(picture.height());
  std::memcpy(infoBlock.memory(), &header, sizeof header);
  if (!picture.CopyBgra(pixelBlock.memory(), stride, false)) return kBrokenData;
  if (progress != nullptr && progress(1, 1, data) != 0) return kAborted;

  *bitmapInfo = infoBlock.Release();
  *pixels = pixelBlock.Release();
  return kSuccess;
}
