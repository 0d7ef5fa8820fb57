// Folders whose host names a Windows path cannot hold as they are (characters
// outside CP932, a character Windows refuses): the installer's folder, the
// current folder and the destination lead back to the very same host folders
// under a Shift-JIS and a UTF-8 locale. Where the code page can show the name,
// the Windows path shows it; elsewhere it holds the name's short form.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gui/application/Forms.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/ShortNames.h"
#include "setup_window/WorkingFolder.h"
#include "tests/setup_window/FrameFixture.h"
#include "tests/support/LocaleScope.h"

namespace fs = std::filesystem;

namespace {

struct ForeignCase {
  const char* locale;
  const char* hostName;  // UTF-8
  bool shownAsItIs;      // the code page holds the name and Windows accepts it
};

const ForeignCase kCases[] = {
    {"ja_JP.SJIS", "\xC3\xBC-jos\xC3\xA9", false},  // "ü-josé"
    {"ja_JP.SJIS", "\xF0\x9F\x93\xB7", false},      // a camera emoji
    {"ja_JP.SJIS", "\xE3\x80\x9C", false},          // WAVE DASH: CP932 gives it back as FULLWIDTH TILDE
    {"ja_JP.SJIS", "a:b", false},
    {"ja_JP.SJIS", "\xE5\x86\x99\xE7\x9C\x9F", true},  // "写真"
    {"ja_JP.UTF-8", "\xC3\xBC-jos\xC3\xA9", true},
    {"ja_JP.UTF-8", "\xF0\x9F\x93\xB7", true},
    {"ja_JP.UTF-8", "\xE3\x80\x9C", true},
    {"ja_JP.UTF-8", "a:b", false},
};

TEST_F(FrameTest, ForeignFoldersLeadBackToTheSameHostFolders) {
  root_->MakeFolder("D:\\work");
  const std::string driveD = fs::canonical(root_->Host("D:\\")).string();
  const std::string work = driveD + "/work";
  for (const ForeignCase& c : kCases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.hostName);
    LocaleScope locale(c.locale);
    if (!locale.Exists()) GTEST_SKIP() << c.locale << " is not generated (scripts/ensure-locales.sh)";
    const AnsiString windowsName = c.shownAsItIs ? AnsiFromUtf8(c.hostName) : shortnames::ShortNameOf(c.hostName);
    const std::string parent = driveD + "/" + c.hostName;
    const std::string dist = parent + "/dist";
    fs::create_directories(dist);
    std::ofstream(dist + "/Kx.txt") << "sample";

    // The installer's folder: the working-folder switch enters it.
    const AnsiString distWindows = paths::ToWindows(dist);
    EXPECT_EQ(distWindows, "D:\\" + windowsName + "\\dist");
    SetExecutablePath(distWindows + "\\Setup.exe");
    ASSERT_EQ(chdir(work.c_str()), 0);
    std::string inside;
    WithInstallerFolder([&] {
      inside = GetCurrentHostDir();
      WIN32_FIND_DATAA data;
      HANDLE search = FindFirstFileA("Kx.txt", &data);
      EXPECT_NE(search, INVALID_HANDLE_VALUE);
      if (search != INVALID_HANDLE_VALUE) FindClose(search);
    });
    EXPECT_EQ(inside, dist);
    EXPECT_EQ(GetCurrentHostDir(), work);

    // The current folder: its Windows form makes it current again.
    ASSERT_EQ(chdir(dist.c_str()), 0);
    const AnsiString current = GetCurrentDir();
    EXPECT_EQ(current, distWindows);
    ASSERT_TRUE(SetCurrentDir("D:\\work"));
    EXPECT_TRUE(SetCurrentDir(current));
    EXPECT_EQ(GetCurrentHostDir(), dist);

    // The destination, named before it exists, beside the distribution.
    const AnsiString dest = paths::ToWindows(parent + "/Corvalen");
    EXPECT_EQ(dest, "D:\\" + windowsName + "\\Corvalen");
    EXPECT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryA((dest + "\\System").c_str(), nullptr));
    EXPECT_TRUE(CopyFileA("Kx.txt", (dest + "\\Kx.txt").c_str(), true));
    std::ifstream copied(parent + "/Corvalen/Kx.txt");
    std::string text;
    copied >> text;
    EXPECT_EQ(text, "sample");
    EXPECT_TRUE(fs::is_directory(parent + "/Corvalen/System"));
    // Nothing was made under another name.
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(driveD)) made.insert(entry.path().filename().string());
    EXPECT_EQ(made, (std::set<std::string>{"work", c.hostName}));

    ASSERT_EQ(chdir(work.c_str()), 0);
    fs::remove_all(parent);
  }
}

}  // namespace
