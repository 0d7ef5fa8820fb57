// Runs that end before the installation is complete: the destination exists
// already, the user declines to create it, a program file is missing from the
// distribution, or the user cancels at once. Each leaves the disk as the
// program left it and the entry still returns 0.
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/RunFixture.h"
#include "tests/support/InstallTexts.h"

namespace fs = std::filesystem;

namespace {

const std::string kDestText = kDest;
const std::string kAskCreate = kDestText + texts::kCreateQuestion;

class EndingEarlyTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    UseDistribution(Distribution());
    StartIn(root_->Host("C:\\work"));
  }
  // C:\ as the fixture made it, with the stand-in in C:\work.
  static Tree Untouched() {
    Tree tree = BaseTree();
    tree.insert("work/NOTEPAD.EXE");
    return tree;
  }
  // The program never asked for the viewer, and no record turns up late.
  void ExpectNoShortcutAndNoViewer() {
    EXPECT_EQ(TreeOf(root_->Host(kDesktop)), Tree{});
    EXPECT_EQ(ViewerStarts(), 0);
    EXPECT_EQ(NotepadRecord(std::chrono::milliseconds(1000)), "");
  }
};

TEST_F(EndingEarlyTest, AnExistingDestinationIsRefusedAndLeftAsItIs) {
  root_->MakeFolder(kDest);
  root_->WriteFile(kDestText + "\\mine.txt", "the user's own file\n");
  const std::vector<Step> script = {
      ClickOk(),
      Notice(kDestText + texts::kInUse, Press::Enter),
  };
  EXPECT_EQ(Run(script), 0);
  ExpectBoxesAsScripted(*user_, script);
  EXPECT_EQ(user_->Seen().at(0).statusLine, texts::kExamining);
  EXPECT_EQ(TreeOf(root_->Host(kDest)), Tree{"mine.txt"});
  EXPECT_EQ(root_->ReadFile(kDestText + "\\mine.txt"), "the user's own file\n");
  ExpectNoShortcutAndNoViewer();
}

// Every way of saying No to the question creates nothing.
TEST_F(EndingEarlyTest, DecliningTheFolderCreatesNothing) {
  for (Press no : {Press::AltN, Press::Escape, Press::ClickSecond}) {
    SCOPED_TRACE(static_cast<int>(no));
    const std::vector<Step> script = {ClickOk(), Question(kAskCreate, no)};
    EXPECT_EQ(Run(script), 0);
    ExpectBoxesAsScripted(*user_, script);
    EXPECT_EQ(TreeOf(root_->Host("C:\\")), Untouched());
    ExpectNoShortcutAndNoViewer();
  }
}

TEST_F(EndingEarlyTest, AMissingProgramFileStopsTheCopy) {
  // A distribution without Kxtec.txt, the fourth program file.
  const std::string broken = root_->Host("D:\\dist");
  fs::create_directories(broken);
  for (const fs::directory_entry& entry : fs::directory_iterator(Distribution())) {
    if (!entry.is_regular_file()) continue;  // the run-time folder is not a product file
    const std::string name = entry.path().filename().string();
    if (name != "Kxtec.txt" && name != "NOTEPAD.EXE") {
      fs::copy(entry.path(), broken + "/" + name, fs::copy_options::recursive);
    }
  }
  UseDistribution(broken);

  const std::vector<Step> script = {
      ClickOk(),
      Question(kAskCreate, Press::Enter),
      Message(texts::kCopyFailedMessage),
  };
  EXPECT_EQ(Run(script), 0);
  ExpectBoxesAsScripted(*user_, script);
  EXPECT_EQ(user_->Seen().at(1).statusLine, texts::kCopyFailed);

  // The three files before it are there, whole; nothing after it.
  const std::string dest = root_->Host(kDest);
  EXPECT_EQ(TreeOf(dest), (Tree{"Corvan.exe", "Kx.txt", "Kxopr.txt", "System/", "Temp/"}));
  for (const char* name : {"Corvan.exe", "Kx.txt", "Kxopr.txt"}) {
    EXPECT_TRUE(ReadHostFile(dest + "/" + name) == ReadHostFile(broken + "/" + name)) << name;
  }
  ExpectNoShortcutAndNoViewer();
}

TEST_F(EndingEarlyTest, CancelAtOnceEndsWithoutAQuestion) {
  const std::vector<Step> script = {ClickCancel()};
  EXPECT_EQ(Run(script), 0);
  EXPECT_TRUE(user_->Seen().empty());
  EXPECT_EQ(TreeOf(root_->Host("C:\\")), Untouched());
  ExpectNoShortcutAndNoViewer();
}

}  // namespace
