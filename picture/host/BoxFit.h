// Fitting a large picture to the smaller size it is shown at, once, in the
// picture host, so the window receives and scales only what it shows.
#pragma once

#include <cstdint>

namespace picturehost {

// Boxes at most this many rows tall: the sum of a byte over them fits in 16
// bits.
constexpr int32_t kMaxBoxRows = 257;

// Fits the w x h pixels at `from` into dw x dh at `to` (0 < dw <= w,
// 0 < dh <= h), averaging each box of source pixels; the fourth byte of
// every result is 0xFF. Boxes must be at most kMaxBoxRows tall (h / dh <
// kMaxBoxRows) and hold fewer than 2^24 pixels. Uses two threads when there
// is much to do.
void BoxFit(const uint32_t* from, int32_t w, int32_t h, uint32_t* to, int32_t dw, int32_t dh);

}  // namespace picturehost
