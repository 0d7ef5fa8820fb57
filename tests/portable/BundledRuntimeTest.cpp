// The run-time folder beside the program: its fonts are registered with Qt
// (once per process), and Qt looks for plug-ins there and nowhere else. A
// program without the folder changes nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <filesystem>
#include <fstream>

#include "platform/gui/windowsystem/BundledRuntime.h"
#include "platform/system/Files.h"
#include "tests/support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

class BundledRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.Host("C:\\Media"));
    SetExecutablePath("C:\\Media\\Setup");
  }
  void TearDown() override { SetExecutablePath(""); }
  // Makes C:\Media\setup-runtime\<name> and returns its host path.
  fs::path RuntimeFolder(const char* name) {
    const fs::path folder = fs::path(root_.Host("C:\\Media")) / "setup-runtime" / name;
    fs::create_directories(folder);
    return folder;
  }
  TempRoot root_;
};

TEST_F(BundledRuntime, RegistersTheDistributionsFontsOnce) {
  const fs::path fonts = RuntimeFolder("fonts");
  for (const char* file : {"ipagp.ttf", "ipamp.ttf"}) {
    fs::copy_file(fs::path(CORVALEN_DIST_DIR) / "setup-runtime" / "fonts" / file, fonts / file);
  }
  // Neither a licence text nor a damaged font file is a font.
  fs::copy_file(fs::path(CORVALEN_DIST_DIR) / "setup-runtime" / "fonts" / "copyright", fonts / "copyright");
  {
    std::ofstream bad(fonts / "broken.ttf");
    bad << "not a font";
  }

  EXPECT_EQ(bundledruntime::RegisterFonts(), (std::vector<std::string>{"IPAPGothic", "IPAPMincho"}));
  for (const char* family : {"IPAPGothic", "IPAPMincho"}) {
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family;
    EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
  }
  // A second start of the program in the same process adds nothing twice.
  EXPECT_TRUE(bundledruntime::RegisterFonts().empty());
}

TEST_F(BundledRuntime, PluginsComeOnlyFromTheFolder) {
  const QStringList before = QCoreApplication::libraryPaths();
  const fs::path plugins = RuntimeFolder("plugins");
  bundledruntime::UsePlugins();
  EXPECT_EQ(QCoreApplication::libraryPaths(), QStringList{QString::fromStdString(plugins.string())});
  QCoreApplication::setLibraryPaths(before);
}

TEST_F(BundledRuntime, WithoutTheFolderNothingChanges) {
  const QStringList before = QCoreApplication::libraryPaths();
  EXPECT_FALSE(bundledruntime::Folder().has_value());
  bundledruntime::UsePlugins();
  EXPECT_EQ(QCoreApplication::libraryPaths(), before);
  EXPECT_TRUE(bundledruntime::RegisterFonts().empty());
}

}  // namespace
