/*
 * Keeps the picture host's target bitmap in shared memory. It may arrive holding fewer stored
 * pixels than its size. MakeFull stretches those to full size before anything draws into the
 * bitmap or resizes it, and from then on the host owns full pixels. SetSize and Handle mark the
 * bitmap changed. Hand returns the memory to send back, fitted down when the rule hands fewer
 * pixels.
 */
#include "picture/host/HostBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/core/HandedPixels.h"
#include "platform/base/BitmapLimits.h"
#include "picture/host/BoxFit.h"

namespace picturehost {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t* Row(const SharedMemory& m, int32_t width, int32_t y) {
  return reinterpret_cast<uint32_t*>(m.Data()) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// Fits w x h pixels into dw x dh: the mean of each box where the boxes are
// small enough for the box fit's sums; else, for a picture far longer or
// wider than where it is drawn, one pixel of each box.
void Fit(const uint32_t* from, int32_t w, int32_t h, uint32_t* to, int32_t dw, int32_t dh) {
  const long long area = static_cast<long long>(w) * h;
  const long long fittedArea = static_cast<long long>(dw) * dh;
  // Sizes come from HandedPixels, at least 1 each way, so fittedArea is never 0. Example: 10000 x
  // 10000 into 5 x 5 gives a ratio of 4,000,000, which is not below 2^20, so the one-pixel path is
  // taken.
  if (area / fittedArea < (1LL << 20) && h / dh < kMaxBoxRows) {
    BoxFit(from, w, h, to, dw, dh);
    return;
  }
  for (int32_t y = 0; y < dh; ++y) {
    // Source row y * h / dh and column x * w / dw, both truncated: the top-left pixel of each box.
    const uint32_t* row = from + static_cast<size_t>(static_cast<long long>(y) * h / dh) * static_cast<size_t>(w);
    for (int32_t x = 0; x < dw; ++x) {
      to[static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)] =
          0xFF000000u | row[static_cast<long long>(x) * w / dw];
    }
  }
}

}  // namespace

HostBitmap::HostBitmap(const Pixels& size, SharedMemory pixels)
    : width_(std::max(size.width, 0)), height_(std::max(size.height, 0)), pixels_(std::move(pixels)), stored_(size) {
  // Memory shorter than the stored size claims, or a zero-area bitmap, leaves stored size 0 x 0.
  if (pixels_.Size() < stored_.Bytes() || width_ == 0 || height_ == 0) {
    // Nothing usable came along: the bitmap is white.
    pixels_ = SharedMemory();
    stored_ = Pixels{width_, height_, 0, 0};
  }
}

// Stretches by nearest sample, source index = index * stored / full, truncated. For example,
// stored 500 wide and full 1000 wide: column 7 reads stored column 3. Throws BitmapError before
// changing anything when memory is lacking.
void HostBitmap::MakeFull() {
  if (own_ || width_ == 0 || height_ == 0) return;
  SharedMemory full = SharedMemory::Create(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  if (!full.Valid() || full.Data() == nullptr) {
    throw BitmapError(bitmaplimits::NoMemoryText(width_, height_));
  }
  const int32_t sw = stored_.storedWidth;
  const int32_t sh = stored_.storedHeight;
  for (int32_t y = 0; y < height_; ++y) {
    uint32_t* dst = Row(full, width_, y);
    // No stored pixels: each row is white.
    if (sw == 0 || sh == 0 || pixels_.Data() == nullptr) {
      std::fill(dst, dst + width_, kWhite);
      continue;
    }
    const uint32_t* src = Row(pixels_, sw, static_cast<int32_t>(static_cast<long long>(y) * sh / height_));
    // Equal widths copy whole rows; only the row index is scaled.
    if (sw == width_) {
      std::memcpy(dst, src, static_cast<size_t>(width_) * 4);
    } else {
      for (int32_t x = 0; x < width_; ++x) dst[x] = src[static_cast<long long>(x) * sw / width_];
    }
  }
  pixels_ = std::move(full);
  stored_ = Pixels{width_, height_, width_, height_};
  own_ = true;
}

// Keeps the old picture's top-left overlap and fills the rest white. The old pixels are made full
// first, because the copy reads rows width_ pixels long. A refused size or lacking memory throws
// before the size changes.
void HostBitmap::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Same size: nothing changes, not even the changed flag.
  if (width == width_ && height == height_) return;
  // Stays empty when a side is 0, leaving the bitmap with no pixels.
  SharedMemory resized;
  if (width > 0 && height > 0) {
    if (static_cast<long long>(width) * height > MaxPixels) {
      throw BitmapError(bitmaplimits::CannotMakeText(width, height));
    }
    resized = SharedMemory::Create(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!resized.Valid() || resized.Data() == nullptr) {
      throw BitmapError(bitmaplimits::NoMemoryText(width, height));
    }
    if (pixels_.Data() != nullptr) MakeFull();
    for (int32_t y = 0; y < height; ++y) {
      uint32_t* dst = Row(resized, width, y);
      std::fill(dst, dst + width, kWhite);
      if (y < height_ && pixels_.Data() != nullptr) {
        std::memcpy(dst, Row(pixels_, width_, y), static_cast<size_t>(std::min(width, width_)) * 4);
      }
    }
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
  stored_ = Pixels{width, height, width, height};
  own_ = true;
  changed_ = true;
  // The surface pointed at the memory just replaced.
  surface_.Drop();
}

// Drawing needs full-size pixels; an empty bitmap gives a context over nothing.
HDC HostBitmap::Handle() {
  MakeFull();
  changed_ = true;  // whoever took the handle is about to draw
  const bool empty = width_ == 0 || height_ == 0 || pixels_.Data() == nullptr;
  return empty ? surface_.Over(pixels_, 0, 0) : surface_.Over(pixels_, width_, height_);
}

// Sets *size to what the returned memory holds, and returns null when there is no valid memory.
// fitted_ is reused while its byte count matches.
const SharedMemory* HostBitmap::Hand(bool drawn, int32_t panelWidth, int32_t panelHeight, Pixels* size) {
  surface_.Flush();  // what was drawn is in the pixels
  *size = stored_;
  const Pixels handed = picture::HandedPixels(width_, height_, drawn, panelWidth, panelHeight);
  // Example: a 4000 x 3000 bitmap drawn in an 816 x 616 panel hands 800 x 600.
  const bool smaller = handed.storedWidth < stored_.storedWidth || handed.storedHeight < stored_.storedHeight;
  // Only owned pixels are fitted; pixels as they arrived are handed unchanged.
  if (own_ && pixels_.Data() != nullptr && smaller) {
    const int32_t dw = handed.storedWidth;
    const int32_t dh = handed.storedHeight;
    const size_t bytes = static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4;
    if (fitted_.Size() != bytes) fitted_ = SharedMemory::Create(bytes);
    // Without room for the fitted copy nothing is handed: the window would
    // refuse the whole picture.
    if (!fitted_.Valid() || fitted_.Data() == nullptr) return nullptr;
    Fit(reinterpret_cast<const uint32_t*>(pixels_.Data()), width_, height_,
        reinterpret_cast<uint32_t*>(fitted_.Data()), dw, dh);
    *size = handed;
    return &fitted_;
  }
  return pixels_.Valid() ? &pixels_ : nullptr;
}

}  // namespace picturehost
