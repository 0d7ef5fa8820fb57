// Starting the window system where there is no display: one clear line and
// a non-zero exit instead of the toolkit's abort.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace display {

// What a user is told when there is no display to show the window on.
extern const char kNoDisplayLine[];

// True when the platform the toolkit will use needs a display server and the
// environment names none (neither DISPLAY nor WAYLAND_DISPLAY).
bool NoDisplayNamed();

// Held while the application object starts the window system. When no
// display is named, or the one named cannot be reached, prints
// kNoDisplayLine and ends the process with exit code 1. The toolkit's own
// messages meanwhile are held back and passed on once the start succeeded.
class ExitClearlyWithoutDisplay {
 public:
  ExitClearlyWithoutDisplay();
  ~ExitClearlyWithoutDisplay();
  ExitClearlyWithoutDisplay(const ExitClearlyWithoutDisplay&) = delete;
  ExitClearlyWithoutDisplay& operator=(const ExitClearlyWithoutDisplay&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace display
