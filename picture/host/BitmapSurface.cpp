/*
 * In the native build the context is a plain record over the shared pixels, four bytes a pixel
 * with unpadded rows. So there is no bitmap and nothing to flush.
 */
#include "picture/host/BitmapSurface.h"

namespace picturehost {

HDC BitmapSurface::Over(const SharedMemory& pixels, int32_t width, int32_t height) {
  const bool empty = width <= 0 || height <= 0 || pixels.Data() == nullptr;
  dc_.magic = CORVALEN_DC_MAGIC;
  dc_.width = empty ? 0 : width;
  dc_.height = empty ? 0 : height;
  dc_.stride = empty ? 0 : width * 4;
  dc_.bits = empty ? nullptr : pixels.Data();
  return &dc_;
}

HBITMAP BitmapSurface::Bitmap() const { return nullptr; }

void BitmapSurface::Flush() {}

void BitmapSurface::Drop() { dc_ = DeviceContext{}; }

}  // namespace picturehost
