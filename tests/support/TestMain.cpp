// One main for every test executable: a QApplication on the offscreen
// platform (unless a display was asked for), the picture host and its
// Windows twin as built, then GoogleTest.
#include <QApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdlib>

#include <gtest/gtest.h>

#include "picture/client/HostClient.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A run that names its plug-in folders (the portable tests name the
  // distribution's) loads plug-ins from those alone, as Setup loads them from
  // its run-time folder alone: nothing of the system's Qt plug-ins (OpenGL
  // buffer integrations and the drivers behind them) comes in beside them.
  if (const char* plugins = std::getenv("QT_PLUGIN_PATH"); plugins != nullptr && *plugins != '\0') {
    QCoreApplication::setLibraryPaths(QString::fromLocal8Bit(plugins).split(QDir::listSeparator(), Qt::SkipEmptyParts));
  }
  QApplication app(argc, argv);
  picture::DefaultHostSettings().program = PICTURE_HOST_PATH;
  picture::DefaultHostSettings().twinBridge = TWIN_BRIDGE_PATH;
  picture::DefaultHostSettings().twinProgram = TWIN_PROGRAM_PATH;
  // The Windows tests share the Wine prefix of their run.
  if (const char* prefix = std::getenv("CORVALEN_TEST_WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    picture::DefaultHostSettings().winePrefix = prefix;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
