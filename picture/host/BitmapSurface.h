// The device context over a host bitmap's pixels, handed to the modules that
// draw into it. In the native host it is the program's own context over the
// shared pixels; in the Windows twin a real memory device context with a
// device-independent bitmap over the same memory.
#pragma once

#include <cstdint>

#include "platform/abi/dib.h"
#include "platform/process/SharedMemory.h"

namespace picturehost {

class BitmapSurface {
 public:
  BitmapSurface() = default;
  ~BitmapSurface() { Drop(); }
  BitmapSurface(const BitmapSurface&) = delete;
  BitmapSurface& operator=(const BitmapSurface&) = delete;

  // The context over `pixels`, width x height 32-bit pixels top-down (0 x 0:
  // a context over nothing). The same memory and size give the same context.
  HDC Over(const SharedMemory& pixels, int32_t width, int32_t height);
  // The bitmap in the context (null for the program's own context).
  HBITMAP Bitmap() const;
  // Makes what was drawn so far visible in the pixels.
  void Flush();
  // Forgets the context: its pixels are about to go.
  void Drop();

 private:
#ifdef _WIN32
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  const void* over_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
#else
  DeviceContext dc_{};
#endif
};

}  // namespace picturehost
