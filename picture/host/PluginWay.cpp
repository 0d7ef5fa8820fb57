#include "picture/host/PluginWay.h"

#include <cstddef>
#include <cstring>

#include "platform/abi/spi.h"
#include "platform/modules/Dib.h"
#include "platform/modules/Guard.h"
#include "platform/modules/Modules.h"
#include "platform/system/Files.h"

static_assert(offsetof(SpiPictureInfo, width) == 8 && offsetof(SpiPictureInfo, height) == 12,
              "the picture record keeps width and height at bytes 8 and 12");

namespace picturehost {
namespace {

// The plug-in being tried and its three entry points, overwritten for each.
HMODULE PluginModule = nullptr;
SpiIsSupportedProc IsSupported = nullptr;
SpiGetPictureInfoProc GetPictureInfo = nullptr;
SpiGetPictureProc GetPicture = nullptr;

constexpr int32_t kFailed = -1;

// The open picture file; closed once, at the latest when the host returns.
class PictureFile {
 public:
  explicit PictureFile(int handle) : handle_(handle) {}
  ~PictureFile() { Close(); }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  int Handle() const { return handle_; }
  void Close() {
    if (handle_ >= 0) FileClose(handle_);
    handle_ = -1;
  }

 private:
  int handle_;
};

// The two blocks a plug-in hands back, released on every way out: the pixel
// block first, then the bitmap information. A handle that is no live block
// cannot be locked; the platform's LocalFree refuses it harmlessly.
struct PictureBlocks {
  HLOCAL info = nullptr;
  HLOCAL pixels = nullptr;
  void* infoBits = nullptr;
  void* pixelBits = nullptr;

  PictureBlocks() = default;
  PictureBlocks(const PictureBlocks&) = delete;
  PictureBlocks& operator=(const PictureBlocks&) = delete;
  ~PictureBlocks() {
    Release(pixels, pixelBits);
    Release(info, infoBits);
  }
  void Lock() {
    infoBits = LocalLock(info);
    pixelBits = LocalLock(pixels);
  }

 private:
  static void Release(HLOCAL handle, void* bits) {
    if (handle == nullptr) return;
    if (bits != nullptr) LocalUnlock(handle);
    LocalFree(handle);
  }
};

// Unloads the plug-in when the decoding ends, after the blocks are released.
struct UnloadPlugin {
  UnloadPlugin() = default;
  UnloadPlugin(const UnloadPlugin&) = delete;
  UnloadPlugin& operator=(const UnloadPlugin&) = delete;
  ~UnloadPlugin() { FreeLibrary(PluginModule); }
};

// Copies the plug-in's pixels into the target bitmap; 0 on success.
int32_t TransferPixels(PictureBlocks& blocks, const SpiPictureInfo& record, HostBitmap& bitmap) {
  blocks.Lock();
  if (blocks.infoBits == nullptr || blocks.pixelBits == nullptr) return kFailed;

  // Not guarded: a bitmap that cannot be made is an error for the caller.
  bitmap.SetWidth(record.width);
  bitmap.SetHeight(record.height);
  HDC dc = bitmap.Handle();
  HBITMAP target = bitmap.BitmapHandle();

  // The header is the plug-in's data, read under the guard. Nothing in this
  // body owns resources, since a fault leaves it without unwinding.
  bool transferred = false;
  const HLOCAL infoHandle = blocks.info;
  const void* infoBits = blocks.infoBits;
  const void* pixelBits = blocks.pixelBits;
  const bool ran = guard::Run([&] {
    if (LocalSize(infoHandle) < sizeof(BITMAPINFOHEADER)) return;
    const auto* header = static_cast<const BITMAPINFO*>(infoBits);
    // The line count is the header's height as it stands; the platform takes
    // a negative (top-down) height as that many rows.
    const auto lines = static_cast<UINT>(header->bmiHeader.biHeight);
    SetDIBits(dc, target, 0, lines, pixelBits, header, DIB_RGB_COLORS);
    transferred = true;
  });
  return ran && transferred ? 0 : kFailed;
}

// Runs the plug-in in PluginModule, which has declared support, to the end:
// picture record, picture, transfer. Unloads it on every way out.
bool DecodeWithPlugin(const std::string& fileName, HostBitmap& bitmap) {
  UnloadPlugin unload;
  PictureBlocks blocks;
  const char* name = fileName.c_str();

  SpiPictureInfo record{};
  GetPictureInfo = reinterpret_cast<SpiGetPictureInfoProc>(GetProcAddress(PluginModule, "GetPictureInfo"));
  int32_t result = guard::Call(kFailed, GetPictureInfo, name, intptr_t{0}, uint32_t{0}, &record);

  if (result == 0) {
    GetPicture = reinterpret_cast<SpiGetPictureProc>(GetProcAddress(PluginModule, "GetPicture"));
    HLOCAL info = nullptr;
    HLOCAL pixels = nullptr;
    result = guard::Call(kFailed, GetPicture, name, intptr_t{0}, uint32_t{0}, &info, &pixels,
                         SpiProgressCallback{nullptr}, intptr_t{0});
    // The blocks become ours only when the call succeeded.
    if (result == 0) {
      blocks.info = info;
      blocks.pixels = pixels;
    }
  }

  if (result == 0) result = TransferPixels(blocks, record, bitmap);
  return result == 0;
}

}  // namespace

bool LoadPictureByPlugin(const std::string& fileName, const std::vector<std::string>& plugins, HostBitmap& bitmap) {
  // Read-only and unshared: while a plug-in is asked, nobody opens it by name.
  PictureFile file(FileOpen(fileName, fmOpenRead));
  if (file.Handle() < 0) return false;

  for (const std::string& plugin : plugins) {
    PluginModule = LoadLibraryA(plugin.c_str());
    if (PluginModule == nullptr) continue;

    FileSeek(file.Handle(), 0, 0);
    IsSupported = reinterpret_cast<SpiIsSupportedProc>(GetProcAddress(PluginModule, "IsSupported"));
    if (guard::Call(0, IsSupported, fileName.c_str(), intptr_t{file.Handle()}) == 0) {
      FreeLibrary(PluginModule);
      continue;
    }

    // This plug-in decides; from here on it reads the file by its name.
    file.Close();
    return DecodeWithPlugin(fileName, bitmap);
  }
  return false;
}

}  // namespace picturehost
