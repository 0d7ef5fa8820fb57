#include "picture/host/HostBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/Fitting.h"

namespace picturehost {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t* Row(const SharedMemory& m, int32_t width, int32_t y) {
  return reinterpret_cast<uint32_t*>(m.Data()) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// Averages each destination pixel over the source pixels it covers.
void BoxFit(const SharedMemory& from, int32_t w, int32_t h, SharedMemory& to, int32_t dw, int32_t dh) {
  std::vector<int32_t> firstColumn(static_cast<size_t>(dw) + 1);
  for (int32_t x = 0; x <= dw; ++x) {
    firstColumn[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<long long>(x) * w / dw);
  }
  std::vector<uint64_t> sums(static_cast<size_t>(dw) * 3);
  for (int32_t y = 0; y < dh; ++y) {
    const auto top = static_cast<int32_t>(static_cast<long long>(y) * h / dh);
    const int32_t bottom = std::max(top + 1, static_cast<int32_t>(static_cast<long long>(y + 1) * h / dh));
    std::fill(sums.begin(), sums.end(), 0);
    for (int32_t sy = top; sy < bottom; ++sy) {
      const uint32_t* src = Row(from, w, sy);
      for (int32_t x = 0; x < dw; ++x) {
        const int32_t left = firstColumn[static_cast<size_t>(x)];
        const int32_t right = std::max(left + 1, firstColumn[static_cast<size_t>(x) + 1]);
        uint64_t r = 0, g = 0, b = 0;
        for (int32_t sx = left; sx < right; ++sx) {
          const uint32_t p = src[sx];
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
        uint64_t* s = &sums[static_cast<size_t>(x) * 3];
        s[0] += r, s[1] += g, s[2] += b;
      }
    }
    uint32_t* dst = Row(to, dw, y);
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t left = firstColumn[static_cast<size_t>(x)];
      const int32_t right = std::max(left + 1, firstColumn[static_cast<size_t>(x) + 1]);
      const uint64_t count = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
      const uint64_t* s = &sums[static_cast<size_t>(x) * 3];
      const auto channel = [&](uint64_t sum) { return static_cast<uint32_t>((sum + count / 2) / count); };
      dst[x] = 0xFF000000u | (channel(s[0]) << 16) | (channel(s[1]) << 8) | channel(s[2]);
    }
  }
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
  const bool own = stored_.storedWidth == width_ && stored_.storedHeight == height_ && changed_;
  if (own || width_ == 0 || height_ == 0) return;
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
  changed_ = true;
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

SharedMemory HostBitmap::Hand(int32_t panelWidth, int32_t panelHeight, Pixels* size) {
  *size = stored_;
  const long long area = static_cast<long long>(width_) * height_;
  const bool full = stored_.storedWidth == width_ && stored_.storedHeight == height_;
  if (full && area > kHandFittedAbove && panelWidth > 0 && panelHeight > 0) {
    const picture::Placement place = picture::FitPicture(width_, height_, panelWidth, panelHeight);
    if (place.width > 0 && place.height > 0 && static_cast<long long>(place.width) * place.height < area) {
      SharedMemory fitted = SharedMemory::Create(static_cast<size_t>(place.width) * static_cast<size_t>(place.height) * 4);
      if (fitted.Valid() && fitted.Data() != nullptr) {
        BoxFit(pixels_, width_, height_, fitted, place.width, place.height);
        *size = Pixels{width_, height_, place.width, place.height};
        return fitted;
      }
    }
  }
  return std::move(pixels_);
}

}  // namespace picturehost
