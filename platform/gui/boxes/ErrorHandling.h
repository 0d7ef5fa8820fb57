// The application's error handling: the error box, and event handlers run so
// that no error escapes them into the window system.
#pragma once

#include <functional>

#include "platform/base/Exception.h"

// The error box: the message followed by ".", the application's title, the
// stop icon, one OK button. Shown through the dialog host.
void ShowErrorBox(const AnsiString& message);
// Runs an event handler; an error that escapes it is shown in the error box
// (EAbort silently) and nothing propagates further.
void DispatchEvent(const std::function<void()>& handler);
