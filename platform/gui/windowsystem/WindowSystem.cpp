#include "platform/gui/windowsystem/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

#include "platform/gui/windowsystem/BundledRuntime.h"
#include "platform/gui/windowsystem/DisplayCheck.h"
#include "platform/gui/windowsystem/X11Window.h"

namespace windowsystem {

std::unique_ptr<QApplication> Start() {
  if (QCoreApplication::instance() != nullptr) {
    bundledruntime::RegisterFonts();
    return nullptr;
  }
  // Qt's plug-ins come from the folder beside the program when it has one.
  bundledruntime::UsePlugins();
  static int argc = 1;
  static char name[] = "Setup";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  {
    display::ExitClearlyWithoutDisplay guard;
    bundledruntime::WaylandTitleBars titleBars;
    app = std::make_unique<QApplication>(argc, argv);
  }
  // The message loop ends when the main form closes, not with its last window.
  QApplication::setQuitOnLastWindowClosed(false);
  // The program's own fonts join the desktop's before the first text.
  bundledruntime::RegisterFonts();
  return app;
}

bool HasWindowManager() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith("wayland")) return true;  // the compositor manages every window
  return platform == "xcb" && x11::WindowManagerRunning();
}

void TitleBarWithoutButtons(QWidget* window) { x11::TitleBarWithoutButtons(window); }

}  // namespace windowsystem
