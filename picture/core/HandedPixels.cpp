/*
 * Works out the stored size the host hands back for a bitmap. On the window's side, it checks an
 * answer by working out the same rule again from the answer's own size.
 */
#include "picture/core/HandedPixels.h"

#include <algorithm>

#include "picture/core/Fitting.h"

namespace picture {

picturehost::Pixels HandedPixels(int32_t width, int32_t height, bool drawn, int32_t panelWidth,
                                 int32_t panelHeight) {
  picturehost::Pixels whole{width, height, width, height};
  // Undrawn, empty or small pictures travel whole; 2000 x 1000 is exactly 2,000,000 pixels and so
  // stays whole.
  if (!drawn || width <= 0 || height <= 0 || static_cast<long long>(width) * height <= kHandFittedAbove) {
    return whole;
  }
  const Placement place = FitPicture(width, height, panelWidth, panelHeight);
  // Clamped so a tiny or zero panel still hands one pixel each way and nothing exceeds the bitmap.
  return {width, height, std::clamp(place.width, 1, width), std::clamp(place.height, 1, height)};
}

bool HandedWithinRule(const picturehost::Pixels& answer, bool drawn, int32_t panelWidth, int32_t panelHeight) {
  if (!answer.Valid() || answer.width < 0 || answer.height < 0) return false;
  if (answer.storedWidth > answer.width || answer.storedHeight > answer.height) return false;
  // An answer with no stored pixels passes whatever size it claims.
  if (answer.storedWidth == 0 || answer.storedHeight == 0) return true;
  const picturehost::Pixels most = HandedPixels(answer.width, answer.height, drawn, panelWidth, panelHeight);
  return answer.storedWidth <= most.storedWidth && answer.storedHeight <= most.storedHeight;
}

}  // namespace picture
