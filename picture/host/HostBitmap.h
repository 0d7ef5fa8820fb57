// The target bitmap as the picture host holds it while it decodes: 32-bit
// pixels in shared memory, so the window's process can take them without a
// copy through the channel. Sized like the window's bitmap class: resizing
// keeps the overlapping pixels and makes new ones white, and a size that
// cannot be made raises BitmapError with the text the window's bitmap uses.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "picture/core/Protocol.h"
#include "picture/host/BitmapSurface.h"
#include "platform/base/BitmapLimits.h"
#include "platform/abi/dib.h"
#include "platform/process/SharedMemory.h"

namespace picturehost {

class BitmapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HostBitmap {
 public:
  // The bitmap as the window holds it: `size`, with `pixels` standing for it
  // (possibly a smaller copy; it is enlarged to the full size only when
  // something draws into it or resizes it).
  HostBitmap(const Pixels& size, SharedMemory pixels);
  HostBitmap(const HostBitmap&) = delete;
  HostBitmap& operator=(const HostBitmap&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetWidth(int32_t width) { SetSize(width, height_); }
  void SetHeight(int32_t height) { SetSize(width_, height); }
  void SetSize(int32_t width, int32_t height);
  // The device context over the pixels, for modules to draw into.
  HDC Handle();
  // The bitmap selected into that context (Windows' SetDIBits names it; the
  // program's own context is its bitmap, and this is null).
  HBITMAP BitmapHandle() const { return surface_.Bitmap(); }

  // Whether the size or pixels changed since the bitmap came or since the
  // last ForgetChanges.
  bool Changed() const { return changed_; }
  void ForgetChanges() { changed_ = false; }
  // The pixels to hand back for a bitmap that is `drawn` in a panel of the
  // given size: the bitmap's own, or, for a large picture that is drawn
  // smaller, a copy already fitted to its drawn size, whatever its shape;
  // null when there are none. Fills `size`. The bitmap keeps the memory.
  const SharedMemory* Hand(bool drawn, int32_t panelWidth, int32_t panelHeight, Pixels* size);

  // The largest bitmap made, in pixels, as the window's.
  static constexpr long long MaxPixels = bitmaplimits::kMaxBitmapPixels;

 private:
  void MakeFull();
  int32_t width_;
  int32_t height_;
  SharedMemory pixels_;    // width_ x height_, or the smaller copy below
  Pixels stored_;          // what pixels_ holds
  bool own_ = false;       // pixels_ is ours (not the window's mapping)
  SharedMemory fitted_;    // the last fitted copy handed back
  bool changed_ = false;
  BitmapSurface surface_;
};

}  // namespace picturehost
