// GifView.spi: the picture-import plug-in for GIF files. It hands back the
// first image of a file on its logical screen as an 8-bit bitmap.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

#include "platform/abi/spi.h"
#include "plugins/GifDecode.h"
#include "plugins/GifViewShared.h"

// Exported with C names and default visibility so the host can look the functions up by name.
#define SPI_API extern "C" __attribute__((visibility("default")))

SPI_API int32_t IsSupported(const char* fileName, intptr_t handle);
SPI_API int32_t GetPictureInfo(const char* source, intptr_t length, uint32_t flag,
                               SpiPictureInfo* info);
SPI_API int32_t GetPicture(const char* source, intptr_t length, uint32_t flag,
                           HLOCAL* bitmapInfo, HLOCAL* pixels, SpiProgressCallback progress,
                           intptr_t data);

// These asserts make sure each export matches the procedure type the host calls it through.
static_assert(std::is_same_v<decltype(&IsSupported), SpiIsSupportedProc>);
static_assert(std::is_same_v<decltype(&GetPictureInfo), SpiGetPictureInfoProc>);
static_assert(std::is_same_v<decltype(&GetPicture), SpiGetPictureProc>);

namespace {

// The header is followed by a full 256-entry palette, which FillPalette later writes in place.
constexpr size_t kInfoBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// Owns the handle that Open stores through out(), and closes it on every return path.
class OpenGif {
 public:
  OpenGif() = default;
  ~OpenGif() { gifview::Close(gif_); }
  OpenGif(const OpenGif&) = delete;
  OpenGif& operator=(const OpenGif&) = delete;
  GifFileType** out() { return &gif_; }
  GifFileType* operator->() const { return gif_; }
  GifFileType* get() const { return gif_; }

 private:
  GifFileType* gif_ = nullptr;
};

}  // namespace

int32_t IsSupported(const char* /*fileName*/, intptr_t handle) {
  // The host holds the file open; read its first bytes through the handle,
  // wherever its position is, and leave the position as it was.
  if (handle < 0 || handle > INT32_MAX) return 0;
  char stamp[6];
  ssize_t got;
  do {
    // pread at offset 0 leaves the shared file position untouched; it is retried when interrupted
    // by a signal.
    got = pread(static_cast<int>(handle), stamp, sizeof stamp, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof stamp)) return 0;
  return gifview::IsGifStamp(stamp) ? 1 : 0;
}

int32_t GetPictureInfo(const char* source, intptr_t length, uint32_t flag, SpiPictureInfo* info) {
  if (info == nullptr || !gifview::FromFile(flag)) return SPI_NOT_SUPPORTED;
  OpenGif gif;
  // For a file source, length is the offset where the picture starts.
  int32_t result = gifview::Open(source, length, gif.out());
  if (result != SPI_SUCCESS) return result;
  *info = SpiPictureInfo{};
  info->width = gif->SWidth;
  info->height = gif->SHeight;
  info->colorDepth = 8;
  return SPI_SUCCESS;
}

int32_t GetPicture(const char* source, intptr_t length, uint32_t flag, HLOCAL* bitmapInfo,
                   HLOCAL* pixels, SpiProgressCallback progress, intptr_t data) {
  if (bitmapInfo == nullptr || pixels == nullptr || !gifview::FromFile(flag)) return SPI_NOT_SUPPORTED;
  *bitmapInfo = nullptr;
  *pixels = nullptr;
  OpenGif gif;
  int32_t result = gifview::Open(source, length, gif.out());
  if (result != SPI_SUCCESS) return result;

  const int32_t width = gif->SWidth;
  const int32_t height = gif->SHeight;
  // Rows are padded to a multiple of 4 bytes as bitmaps require; a width of 5 gives a stride of 8.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const size_t pixelBytes = stride * static_cast<size_t>(height);
  gifview::LocalBlock infoBlock(kInfoBytes);
  // On any early return, LocalBlock frees the blocks and OpenGif closes the file, while the
  // caller's pointers stay null.
  if (infoBlock.memory() == nullptr) return SPI_MEMORY_ERROR;
  gifview::LocalBlock pixelBlock(pixelBytes);
  if (pixelBlock.memory() == nullptr) return SPI_MEMORY_ERROR;

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;  // positive: rows bottom-up
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixelBytes);
  header.biClrUsed = 256;
  std::memcpy(infoBlock.memory(), &header, sizeof header);

  gifview::Canvas canvas;
  canvas.rows = pixelBlock.memory();
  canvas.stride = stride;
  // The palette sits right after the header in the same block, so the decoder fills it in place.
  canvas.palette = reinterpret_cast<RGBQUAD*>(infoBlock.memory() + sizeof(BITMAPINFOHEADER));
  result = gifview::DrawFirstImage(gif.get(), canvas, progress, data);
  // On failure both blocks are freed and nothing is handed to the caller.
  if (result != SPI_SUCCESS) return result;

  *bitmapInfo = infoBlock.Release();
  *pixels = pixelBlock.Release();
  return SPI_SUCCESS;
}
