// One main for every test executable: a QApplication on the offscreen
// platform (unless a display was asked for), the picture host as built,
// then GoogleTest.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "picture/client/HostClient.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  picture::DefaultHostSettings().program = PICTURE_HOST_PATH;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
