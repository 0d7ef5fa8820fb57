// A picture file decoded through the Windows Imaging Component, the codecs
// that Windows provides (and Wine implements): the sample's imaging library
// and its GIF plug-in decode with it instead of carrying codecs of their own.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <vector>

namespace wic {

// Largest decoded picture accepted, in pixels (width x height): 100
// megapixels, as the native library's limit.
constexpr int64_t kMaxPixels = 100000000;
// Largest picture file read, in bytes.
constexpr int64_t kMaxFileBytes = 256ll << 20;

// True when both sides are positive and the picture has at most kMaxPixels.
inline bool AcceptableSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPixels / height;
}

// COM for the calling thread while the object lives: initialised when the
// thread had none, left as it was when it had some.
class ComScope {
 public:
  ComScope();
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool usable() const { return usable_; }

 private:
  bool usable_ = false;
  bool initialised_ = false;
};

// The first frame of a picture file. The file (named in the ANSI code page)
// is read whole from `offset` on and shared for reading meanwhile; every
// step checks its result, so a broken or hostile file only makes ok() false.
class Picture {
 public:
  Picture(const char* fileName, int64_t offset);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return frame_ != nullptr; }
  // The container format WIC found (GUID_ContainerFormatJpeg, ...).
  bool Is(const GUID& container) const { return ok() && IsEqualGUID(container_, container); }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool gray() const { return gray_; }
  int64_t fileBytes() const { return static_cast<int64_t>(data_.size()); }

  // Writes the frame as 32-bit pixels (blue, green, red, 0xFF) into `rows`:
  // height() rows of `stride` bytes, the top row first when `topDown`.
  bool CopyBgra(uint8_t* rows, uint32_t stride, bool topDown) const;

 private:
  ComScope com_;  // first in, last out: every interface is released before it
  std::vector<uint8_t> data_;
  IWICImagingFactory* factory_ = nullptr;
  IWICStream* stream_ = nullptr;
  IWICBitmapDecoder* decoder_ = nullptr;
  IWICBitmapFrameDecode* frame_ = nullptr;
  GUID container_{};
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool gray_ = false;
};

// Reads the named file (ANSI code page) from `offset` to its end into
// `data`. False when it cannot be opened, is empty there, or is larger than
// kMaxFileBytes.
bool ReadFileFrom(const char* fileName, int64_t offset, std::vector<uint8_t>* data);

}  // namespace wic
