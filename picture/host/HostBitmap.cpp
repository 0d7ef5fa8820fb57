#include "picture/host/HostBitmap.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "picture/Fitting.h"

namespace picturehost {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t* Row(const SharedMemory& m, int32_t width, int32_t y) {
  return reinterpret_cast<uint32_t*>(m.Data()) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// Averages each destination pixel over the source pixels it covers, for
// destination rows [firstRow, endRow). Red and blue are summed together in
// one 64-bit word, 32 bits apart, so no sum can reach the other.
void BoxFitRows(const SharedMemory& from, int32_t w, int32_t h, SharedMemory& to, int32_t dw, int32_t dh,
                const std::vector<int32_t>& left, int32_t firstRow, int32_t endRow) {
  std::vector<uint64_t> redBlue(static_cast<size_t>(dw));
  std::vector<uint64_t> green(static_cast<size_t>(dw));
  for (int32_t y = firstRow; y < endRow; ++y) {
    const auto top = static_cast<int32_t>(static_cast<long long>(y) * h / dh);
    const auto bottom = static_cast<int32_t>(static_cast<long long>(y + 1) * h / dh);
    std::fill(redBlue.begin(), redBlue.end(), 0);
    std::fill(green.begin(), green.end(), 0);
    for (int32_t sy = top; sy < bottom; ++sy) {
      const uint32_t* src = Row(from, w, sy);
      for (int32_t x = 0; x < dw; ++x) {
        uint64_t rb = 0;
        uint64_t g = 0;
        for (int32_t sx = left[static_cast<size_t>(x)]; sx < left[static_cast<size_t>(x) + 1]; ++sx) {
          const uint32_t p = src[sx];
          rb += (static_cast<uint64_t>(p & 0xFF0000u) << 16) | (p & 0xFFu);
          g += (p >> 8) & 0xFFu;
        }
        redBlue[static_cast<size_t>(x)] += rb;
        green[static_cast<size_t>(x)] += g;
      }
    }
    uint32_t* dst = Row(to, dw, y);
    const auto rows = static_cast<uint64_t>(bottom - top);
    for (int32_t x = 0; x < dw; ++x) {
      const uint64_t count = static_cast<uint64_t>(left[static_cast<size_t>(x) + 1] - left[static_cast<size_t>(x)]) * rows;
      const auto mean = [count](uint64_t sum) { return static_cast<uint32_t>((sum + count / 2) / count); };
      const uint64_t rb = redBlue[static_cast<size_t>(x)];
      dst[x] = 0xFF000000u | (mean(rb >> 32) << 16) | (mean(green[static_cast<size_t>(x)]) << 8) |
               mean(rb & 0xFFFFFFFFu);
    }
  }
}

// Fits w x h pixels into dw x dh (no larger in either dimension), on two
// threads when there is much to do.
void BoxFit(const SharedMemory& from, int32_t w, int32_t h, SharedMemory& to, int32_t dw, int32_t dh) {
  std::vector<int32_t> left(static_cast<size_t>(dw) + 1);
  for (int32_t x = 0; x <= dw; ++x) left[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<long long>(x) * w / dw);
  const int32_t half = dh / 2;
  if (static_cast<long long>(w) * h < 4'000'000 || half == 0) {
    BoxFitRows(from, w, h, to, dw, dh, left, 0, dh);
    return;
  }
  std::thread other([&] { BoxFitRows(from, w, h, to, dw, dh, left, half, dh); });
  BoxFitRows(from, w, h, to, dw, dh, left, 0, half);
  other.join();
}

}  // namespace

HostBitmap::HostBitmap(const Pixels& size, SharedMemory pixels)
    : width_(std::max(size.width, 0)), height_(std::max(size.height, 0)), pixels_(std::move(pixels)), stored_(size) {
  if (pixels_.Size() < stored_.Bytes() || width_ == 0 || height_ == 0) {
    // Nothing usable came along: the bitmap is white.
    pixels_ = SharedMemory();
    stored_ = Pixels{width_, height_, 0, 0};
  }
}

void HostBitmap::MakeFull() {
  if (own_ || width_ == 0 || height_ == 0) return;
  SharedMemory full = SharedMemory::Create(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  if (!full.Valid() || full.Data() == nullptr) {
    throw BitmapError("Not enough memory for a bitmap of " + std::to_string(width_) + " x " +
                      std::to_string(height_) + " pixels");
  }
  const int32_t sw = stored_.storedWidth;
  const int32_t sh = stored_.storedHeight;
  for (int32_t y = 0; y < height_; ++y) {
    uint32_t* dst = Row(full, width_, y);
    if (sw == 0 || sh == 0 || pixels_.Data() == nullptr) {
      std::fill(dst, dst + width_, kWhite);
      continue;
    }
    const uint32_t* src = Row(pixels_, sw, static_cast<int32_t>(static_cast<long long>(y) * sh / height_));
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

void HostBitmap::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  SharedMemory resized;
  if (width > 0 && height > 0) {
    if (static_cast<long long>(width) * height > MaxPixels) {
      throw BitmapError("Cannot make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels");
    }
    resized = SharedMemory::Create(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!resized.Valid() || resized.Data() == nullptr) {
      throw BitmapError("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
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
  dc_ = DeviceContext{};
}

HDC HostBitmap::Handle() {
  MakeFull();
  changed_ = true;  // whoever took the handle is about to draw
  dc_.magic = CORVALEN_DC_MAGIC;
  const bool empty = width_ == 0 || height_ == 0 || pixels_.Data() == nullptr;
  dc_.width = empty ? 0 : width_;
  dc_.height = empty ? 0 : height_;
  dc_.stride = empty ? 0 : width_ * 4;
  dc_.bits = empty ? nullptr : pixels_.Data();
  return &dc_;
}

int HostBitmap::Hand(int32_t panelWidth, int32_t panelHeight, Pixels* size) {
  *size = stored_;
  const long long area = static_cast<long long>(width_) * height_;
  if (own_ && area > kHandFittedAbove && panelWidth > 0 && panelHeight > 0) {
    const picture::Placement place = picture::FitPicture(width_, height_, panelWidth, panelHeight);
    if (place.width > 0 && place.height > 0 && static_cast<long long>(place.width) * place.height < area) {
      const size_t bytes = static_cast<size_t>(place.width) * static_cast<size_t>(place.height) * 4;
      if (fitted_.Size() != bytes) fitted_ = SharedMemory::Create(bytes);
      if (fitted_.Valid() && fitted_.Data() != nullptr) {
        BoxFit(pixels_, width_, height_, fitted_, place.width, place.height);
        *size = Pixels{width_, height_, place.width, place.height};
        return fitted_.Fd();
      }
    }
  }
  return pixels_.Valid() ? pixels_.Fd() : -1;
}

}  // namespace picturehost
