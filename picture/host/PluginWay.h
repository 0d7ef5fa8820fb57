// The image plug-ins' way of decoding a picture into the target bitmap.
#pragma once

#include <string>
#include <vector>

#include "picture/host/HostBitmap.h"

namespace picturehost {

// Decodes the file through the first plug-in in `plugins` (bare module names,
// in list order) that declares support for it; true on success. One plug-in
// module is loaded at a time and every call into it is guarded. A target
// that cannot be sized raises BitmapError after everything is released.
bool LoadPictureByPlugin(const std::string& fileName, const std::vector<std::string>& plugins, HostBitmap& bitmap);

}  // namespace picturehost
