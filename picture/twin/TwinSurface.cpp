// The device context of the twin (picture/host/BitmapSurface.h): a memory
// device context with a top-down 32-bit device-independent bitmap over the
// host bitmap's own section, so what modules draw lands in its pixels.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "picture/host/BitmapSurface.h"

namespace picturehost {

HDC BitmapSurface::Over(const SharedMemory& pixels, int32_t width, int32_t height) {
  const bool empty = width <= 0 || height <= 0 || pixels.Data() == nullptr;
  if (dc_ != nullptr && over_ == (empty ? nullptr : pixels.Data()) && width_ == width && height_ == height) return dc_;
  Drop();
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ == nullptr || empty) return dc_;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the pixels are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, pixels.Section(), 0);
  // Without a bitmap the context draws nowhere: what a module draws is lost,
  // as on a context of no size.
  if (bitmap_ != nullptr) previous_ = SelectObject(dc_, bitmap_);
  over_ = pixels.Data();
  width_ = width;
  height_ = height;
  return dc_;
}

HBITMAP BitmapSurface::Bitmap() const { return bitmap_; }

void BitmapSurface::Flush() {
  GdiFlush();
  // GDI leaves the fourth byte of what it draws 0; the pixels are opaque,
  // as the native host's.
  if (bitmap_ == nullptr || over_ == nullptr) return;
  auto* pixel = static_cast<uint32_t*>(const_cast<void*>(over_));
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  for (size_t i = 0; i < count; ++i) pixel[i] |= 0xFF000000u;
}

void BitmapSurface::Drop() {
  if (dc_ != nullptr && previous_ != nullptr) SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  over_ = nullptr;
  width_ = height_ = 0;
}

}  // namespace picturehost
