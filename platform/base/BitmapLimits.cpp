/*
 * Formats the two error texts for a bitmap size that cannot be made, each naming the width and
 * height that were asked for, in decimal.
 */
#include "platform/base/BitmapLimits.h"

namespace bitmaplimits {

std::string CannotMakeText(long long width, long long height) {
  return "Cannot make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string NoMemoryText(long long width, long long height) {
  return "Not enough memory for a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace bitmaplimits
