// The run-time folder beside the program: its fonts are registered with Qt
// (once per process), Qt looks for plug-ins there and nowhere else, and its
// Wayland buffer integration is chosen without leaving a trace in the
// environment. A program without the folder changes nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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
    // Known by the name asked for under any locale (fontconfig may name the
    // drawn family in the locale's language instead).
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family;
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

constexpr char kBufferIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

std::optional<std::string> BufferIntegration() {
  const char* value = std::getenv(kBufferIntegration);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void SetBufferIntegration(const std::optional<std::string>& value) {
  if (value) {
    setenv(kBufferIntegration, value->c_str(), 1);
  } else {
    unsetenv(kBufferIntegration);
  }
}

// While the window system starts, the folder's integration is Qt's choice,
// whatever the desktop's environment named; afterwards the environment is as
// it was, for the read-me viewer and anything else the program starts.
TEST_F(BundledRuntime, WaylandTitleBarsLeaveTheEnvironmentAsItWas) {
  const fs::path integrations = RuntimeFolder("plugins/wayland-graphics-integration-client");
  std::ofstream(integrations / "libcorvalen-shm.so") << "a plug-in";
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(), std::optional<std::string>("wayland-egl"), std::optional<std::string>("")}) {
    SetBufferIntegration(before);
    {
      bundledruntime::WaylandTitleBars titleBars;
      EXPECT_EQ(BufferIntegration(), "corvalen-shm");
    }
    EXPECT_EQ(BufferIntegration(), before) << before.value_or("(unset)");
  }
  SetBufferIntegration(std::nullopt);
}

// A folder without the integration (another Qt built none) leaves Qt to its own choice.
TEST_F(BundledRuntime, WithoutTheIntegrationQtChoosesAsEver) {
  RuntimeFolder("plugins/wayland-shell-integration");
  for (const std::optional<std::string>& before : {std::optional<std::string>(), std::optional<std::string>("wayland-egl")}) {
    SetBufferIntegration(before);
    {
      bundledruntime::WaylandTitleBars titleBars;
      EXPECT_EQ(BufferIntegration(), before);
    }
    EXPECT_EQ(BufferIntegration(), before);
  }
  SetBufferIntegration(std::nullopt);
}

TEST_F(BundledRuntime, WithoutTheFolderNothingChanges) {
  const QStringList before = QCoreApplication::libraryPaths();
  EXPECT_FALSE(bundledruntime::Folder().has_value());
  bundledruntime::UsePlugins();
  EXPECT_EQ(QCoreApplication::libraryPaths(), before);
  EXPECT_TRUE(bundledruntime::RegisterFonts().empty());
}

}  // namespace
