// One picture request's ways, as both picture hosts run them: the imaging
// library's when asked, then, when that did not show the picture, the image
// plug-ins', each into the target bitmap.
#pragma once

#include "picture/core/Protocol.h"
#include "picture/host/HostBitmap.h"

namespace picturehost {

// The outcome of `request` on `target`, all but the target's pixels and
// token, which the host adds when it answers.
ShowOutcome RunWays(const ShowRequest& request, HostBitmap& target);

// A whole request: its target is the copy the last answer left when the
// request's token names it (the full picture, where the window holds a fitted
// one), else the one `targetPixels` stand for; it is kept under the answer's
// token afterwards. `*handed` is set to the pixels to send with the answer
// (null: none); they stay valid until the next request.
ShowOutcome ShowKeepingTarget(const ShowRequest& request, SharedMemory targetPixels, const SharedMemory** handed);

}  // namespace picturehost
