// The window system under the forms: Qt on X11 or Wayland (or offscreen).
// What the rooms above need to know of which one runs, and how it is
// started, goes through here.
#pragma once

#include <memory>

class QApplication;
class QWidget;

namespace windowsystem {

// Starts the toolkit for this process unless it runs already: Qt's plug-ins
// from the run-time folder beside the program, one clear line and exit code
// 1 where there is no display, a message loop that the last closed window
// does not end, and the program's own fonts beside the desktop's. Returns
// the application object it made; null when one was running already (the
// fonts are registered all the same).
std::unique_ptr<QApplication> Start();

// True when a window manager places and decorates the windows: always under
// a Wayland compositor, on X11 when one announces itself; never on a bare X
// server or the offscreen platform.
bool HasWindowManager();

// A title bar without system menu and without buttons, said to the window
// manager beyond what the toolkit says for it (X11 managers that honour the
// Motif hints); does nothing on other window systems.
void TitleBarWithoutButtons(QWidget* window);

}  // namespace windowsystem
