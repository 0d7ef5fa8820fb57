// What a bitmap may be, wherever one is made (the window's bitmap class and
// the picture host's copy of it): at most kMaxBitmapPixels pixels, and the
// texts of the errors raised for a size that cannot be made.
#pragma once

#include <string>

namespace bitmaplimits {

constexpr long long kMaxBitmapPixels = 100000000LL;

// A size beyond kMaxBitmapPixels.
std::string CannotMakeText(long long width, long long height);
// A size whose pixels could not be allocated.
std::string NoMemoryText(long long width, long long height);

}  // namespace bitmaplimits
