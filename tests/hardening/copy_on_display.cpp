// Copies one file while a window is shown on the X display that DISPLAY
// names, letting it paint between the pieces as the installer does during
// its copy. The display-loss test ends the display meanwhile; the window
// library then ends this process. Run: copy_on_display SOURCE TARGET
// (Windows paths in the root that WINEPREFIX names). Exit 0: copied.
#include <QApplication>
#include <QWidget>

#include "platform/gui/busy/KeepPainting.h"
#include "platform/system/Files.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  QWidget window;
  window.resize(200, 100);
  window.show();
  QApplication::processEvents();
  keeppainting::DuringCopies();
  return CopyFileA(argv[1], argv[2], CORVALEN_FALSE) != 0 ? 0 : 1;
}
