// What the window layer tells an X11 window manager beyond what the toolkit
// says for it. Everything here does nothing on other window systems.
#pragma once

class QWidget;

namespace x11 {

// True when the application runs on an X server and a window manager
// (one that announces itself as the desktop standards ask) manages it.
bool WindowManagerRunning();

// A title bar without system menu and without minimise, maximise and close
// buttons, for window managers that honour the Motif hints: decorations
// border, resize handles and title only; functions move and resize only.
void TitleBarWithoutButtons(QWidget* window);

}  // namespace x11
