// Which root is chosen and how a fresh one is laid out. HOME and the XDG
// folders point into a temporary folder, so the real home is never touched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/system/Root.h"
#include "tests/support/HostFile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary base with a home folder inside it. SetUp saves and then unsets
// the five variables that can choose the root, so the runner's own environment never picks it.
// TearDown puts each one back, and unsets any that had no value before.
class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the buffer must be writable; afterwards pattern
    // holds the path of the folder it made.
    char pattern[] = "/tmp/corvalen-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    home = base + "/home";
    fs::create_directories(home);
    for (const char* name : {"HOME", "WINEPREFIX", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR"}) {
      const char* value = getenv(name);
      // An unset variable is kept as nullopt rather than an empty string, so TearDown can tell
      // "unset" from "empty" and restore it exactly.
      saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    // Each test calls Reset before Instance whenever it changes the variables, so this Reset lets
    // the test's first Instance choose its root under the environment set here.
    WinRoot::Reset();
  }

  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // The root is reset before its base is removed, so the next test does not start with a root
    // chosen inside the deleted folder.
    WinRoot::Reset();
    fs::remove_all(base);
  }

  // Builds the expected user.reg. Each "\\\\" in C++ is two backslashes, the file's escape for
  // one, so `desktop` must already be escaped; for example "Z:\\\\srv" in code gives Z:\\srv in
  // the file.
  static std::string UserHiveFor(const std::string& desktop) {
    return "WINE REGISTRY Version 2\n\n"
           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
           "\"Desktop\"=\"" + desktop + "\"\n";
  }

  std::string base, home;
  std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(RootTest, AMissingWinePrefixIsCreatedWithDrivesAndHives) {
  std::string prefix = base + "/prefix";
  setenv("WINEPREFIX", prefix.c_str(), 1);
  // An absolute host path with a space is reached through Z:, whose link points at "/", so the
  // path keeps its space and only its slashes turn into escaped backslashes.
  setenv("XDG_DESKTOP_DIR", "/srv/some one/Schreibtisch", 1);
  WinRoot& root = WinRoot::Instance();
  EXPECT_EQ(root.HostPath(), prefix);
  EXPECT_EQ(fs::read_symlink(prefix + "/dosdevices/c:"), "../drive_c");
  EXPECT_EQ(fs::read_symlink(prefix + "/dosdevices/z:"), "/");
  EXPECT_TRUE(fs::is_directory(prefix + "/drive_c/Program Files"));
  EXPECT_EQ(ReadHostFile(root.SystemHivePath()),
            "WINE REGISTRY Version 2\n\n"
            "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
            "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n");
  EXPECT_EQ(ReadHostFile(root.UserHivePath()), UserHiveFor("Z:\\\\srv\\\\some one\\\\Schreibtisch"));
  const std::map<char, std::string> drives = {{'C', fs::canonical(prefix + "/drive_c").string()}, {'Z', "/"}};
  EXPECT_EQ(root.Drives(), drives);
}

TEST_F(RootTest, AnEmptyWinePrefixIsFilledAndAUsedOneLeftAsItIs) {
  std::string empty = base + "/empty";
  fs::create_directories(empty);
  setenv("WINEPREFIX", empty.c_str(), 1);
  EXPECT_EQ(WinRoot::Instance().Drives().count('C'), 1u);

  std::string used = base + "/used";
  fs::create_directories(used);
  // One file is enough to make the folder count as used, so the root leaves it unfilled.
  std::ofstream(used + "/marker") << "x";
  setenv("WINEPREFIX", used.c_str(), 1);
  WinRoot::Reset();
  EXPECT_EQ(WinRoot::Instance().HostPath(), used);
  EXPECT_FALSE(fs::exists(used + "/dosdevices"));
  EXPECT_FALSE(fs::exists(used + "/system.reg"));
  EXPECT_EQ(WinRoot::Instance().Drives(), (std::map<char, std::string>{{'Z', "/"}}));
}

TEST_F(RootTest, TheDesktopComesFromUserDirsThenFallsBackToDesktopInHome) {
  fs::create_directories(home + "/.config");
  std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                   << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                   << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
  std::string first = base + "/first";
  setenv("WINEPREFIX", first.c_str(), 1);
  WinRoot::Instance();
  std::string homeZ = "Z:" + home;
  // Replaces each '/' with the two characters "\\". The search resumes at at+2, just past them;
  // for example "Z:/a/b" becomes Z:\\a\\b.
  for (size_t at = homeZ.find('/'); at != std::string::npos; at = homeZ.find('/', at + 2)) homeZ.replace(at, 1, "\\\\");
  EXPECT_EQ(ReadHostFile(first + "/user.reg"), UserHiveFor(homeZ + "\\\\Bureau"));

  // With user-dirs.dirs gone and XDG_DESKTOP_DIR unset by SetUp, the desktop falls back to Desktop
  // in home.
  fs::remove(home + "/.config/user-dirs.dirs");
  std::string second = base + "/second";
  setenv("WINEPREFIX", second.c_str(), 1);
  WinRoot::Reset();
  WinRoot::Instance();
  EXPECT_EQ(ReadHostFile(second + "/user.reg"), UserHiveFor(homeZ + "\\\\Desktop"));
}

TEST_F(RootTest, WithoutWinePrefixAnExistingDotWineIsUsedUntouched) {
  fs::create_directories(home + "/.wine");
  EXPECT_EQ(WinRoot::Instance().HostPath(), home + "/.wine");
  // The folder must still be empty, because an existing .wine is never filled.
  EXPECT_TRUE(fs::is_empty(home + "/.wine"));
}

TEST_F(RootTest, OtherwiseAPrivateRootIsCreatedUnderTheDataFolder) {
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  EXPECT_EQ(WinRoot::Instance().HostPath(), base + "/data/corvalen-setup/root");
  EXPECT_TRUE(fs::exists(base + "/data/corvalen-setup/root/system.reg"));

  // Without XDG_DATA_HOME, the data folder is home's .local/share.
  unsetenv("XDG_DATA_HOME");
  WinRoot::Reset();
  EXPECT_EQ(WinRoot::Instance().HostPath(), home + "/.local/share/corvalen-setup/root");
  EXPECT_TRUE(fs::is_symlink(home + "/.local/share/corvalen-setup/root/dosdevices/c:"));
}

TEST_F(RootTest, DriveLettersAreReadInEitherCase) {
  std::string prefix = base + "/letters";
  fs::create_directories(prefix + "/dosdevices");
  fs::create_directories(prefix + "/drive_q");
  fs::create_symlink("../drive_q", prefix + "/dosdevices/q:");
  fs::create_symlink("../drive_q", prefix + "/dosdevices/R:");
  // Its name has two colons, so it is not a drive; Drives still lists Z, though no z: link exists
  // here.
  fs::create_symlink("../drive_q", prefix + "/dosdevices/q::");  // a raw device entry, no drive
  setenv("WINEPREFIX", prefix.c_str(), 1);
  std::string q = fs::canonical(prefix + "/drive_q").string();
  EXPECT_EQ(WinRoot::Instance().Drives(), (std::map<char, std::string>{{'Q', q}, {'R', q}, {'Z', "/"}}));
}

}  // namespace
