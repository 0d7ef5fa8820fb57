// The working-folder switch and the installer's own folder.
#include <stdexcept>

#include "platform/gui/application/Forms.h"
#include "setup_window/WorkingFolder.h"
#include "tests/setup_window/FrameFixture.h"

namespace {

// Each case sets the executable path and a start folder, then checks three things: the work ran
// once, it saw the folder part of the executable as current, and the start folder is current again
// afterwards. The drive-root case expects "D:\\" with its backslash, unlike "C:\\dist".
TEST_F(FrameTest, TheSwitchRunsTheWorkInTheInstallersFolderAndComesBack) {
  struct Case {
    const char* exe;
    const char* startIn;
    const char* installerFolder;
  };
  // The start folders must exist, or the ASSERT on SetCurrentDir stops the test before the switch
  // is tried.
  root_->MakeFolder("D:\\work");
  root_->MakeFolder("C:\\dist\\sub");
  const Case cases[] = {
      {"C:\\dist\\Setup.exe", "C:\\dist", "C:\\dist"},
      {"C:\\dist\\Setup.exe", "D:\\work", "C:\\dist"},
      {"C:\\dist\\Setup.exe", "C:\\dist\\sub", "C:\\dist"},
      {"D:\\Setup.exe", "D:\\work", "D:\\"},
  };
  for (const Case& c : cases) {
    // Failures are labelled with the case's executable and start folder, because all cases share
    // one test.
    SCOPED_TRACE(std::string(c.exe) + " from " + c.startIn);
    SetExecutablePath(c.exe);
    ASSERT_TRUE(SetCurrentDir(c.startIn));
    AnsiString inside;
    int runs = 0;
    WithInstallerFolder([&] {
      inside = GetCurrentDir();
      ++runs;
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inside, c.installerFolder);
    EXPECT_EQ(GetCurrentDir(), c.startIn);
  }
}

TEST_F(FrameTest, TheSwitchComesBackWhenTheWorkEndsWithAnError) {
  root_->MakeFolder("D:\\work");
  ASSERT_TRUE(SetCurrentDir("D:\\work"));
  // The thrown Exception must still reach the caller, and the start folder must be current again
  // even though the work never returned.
  EXPECT_THROW(WithInstallerFolder([] { throw Exception("broken"); }), Exception);
  EXPECT_EQ(GetCurrentDir(), "D:\\work");
}

TEST_F(FrameTest, AnInstallerFolderThatCannotBeEnteredLeavesTheWorkWhereItWas) {
  root_->MakeFolder("D:\\work");
  // This folder is never made, so the switch cannot enter it. The work still runs, but in the
  // folder it started from.
  SetExecutablePath("C:\\gone\\Setup.exe");
  ASSERT_TRUE(SetCurrentDir("D:\\work"));
  AnsiString inside;
  WithInstallerFolder([&] { inside = GetCurrentDir(); });
  EXPECT_EQ(inside, "D:\\work");
  EXPECT_EQ(GetCurrentDir(), "D:\\work");
}

TEST_F(FrameTest, InstallerFolderIsTheFolderPartOfTheExecutable) {
  auto form = LoadFrame();
  // This first expectation relies on the fixture's executable path lying in C:\\dist. The second
  // shows that the same form reads the path afresh after it changes.
  EXPECT_EQ(form->InstallerFolder(), "C:\\dist");
  SetExecutablePath("D:\\Setup.exe");
  EXPECT_EQ(form->InstallerFolder(), "D:\\");
}

// Started from another folder: the plug-ins are looked for beside the
// installer, and the folder started from is current again afterwards.
TEST_F(FrameTest, FormCreateListsPluginsBesideTheInstallerWhereverItStarts) {
  root_->MakeFolder("D:\\work");
  // Only the file beside the installer may be listed. The one in the start folder must not be,
  // which is why the count is exactly 1.
  root_->WriteFile("C:\\dist\\ifgif.spi", "");
  root_->WriteFile("D:\\work\\elsewhere.spi", "");
  ASSERT_TRUE(SetCurrentDir("D:\\work"));
  TFrameForm* form = CreateFrame();
  ASSERT_EQ(form->PluginCount, 1);
  EXPECT_EQ(form->PluginList->Strings(0), "ifgif.spi");
  EXPECT_EQ(GetCurrentDir(), "D:\\work");
}

}  // namespace
