// How many pixels of a picture cross from the host to the window: a picture
// above kHandFittedAbove pixels that is drawn smaller comes already fitted
// to its drawn size (at least one pixel each way), so the window's process
// never holds more than it draws, whatever the picture's shape. Both sides
// use this rule: the host to fit, the window to refuse an answer that
// carries more.
#pragma once

#include <cstdint>

#include "picture/core/Protocol.h"

namespace picture {

constexpr long long kHandFittedAbove = 2'000'000;

// The stored size to hand for a bitmap of width x height (both > 0) that is
// drawn in a panel of panelWidth x panelHeight when `drawn`.
picturehost::Pixels HandedPixels(int32_t width, int32_t height, bool drawn, int32_t panelWidth,
                                 int32_t panelHeight);

// Whether an answer's pixels keep to that rule and describe themselves
// consistently: no more stored pixels than the bitmap's size, nor than the
// rule hands.
bool HandedWithinRule(const picturehost::Pixels& answer, bool drawn, int32_t panelWidth, int32_t panelHeight);

}  // namespace picture
