// The imaging library's way of decoding a picture into the target bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "picture/host/HostBitmap.h"

namespace picturehost {

// Image1's size as the library way leaves it, when it got that far.
struct ImageSize {
  bool set = false;
  int32_t width = 0;
  int32_t height = 0;
};

// Asks the library about the file, loads it, sizes Image1 and the target to
// the picture and draws it there, then gives the image back. True when all of
// that succeeded. Every call and the drawing stage are guarded: a failure
// there, including a target that cannot be sized, is the way's failure.
bool LoadByImageLibrary(const std::string& fileName, HostBitmap& target, ImageSize& image);

}  // namespace picturehost
