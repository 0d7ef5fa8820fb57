// The installation when the disk fills up in the middle of a file, when a
// source is cut while it is copied, when its target folder goes away between
// the stages, and when the desktop folder is not a folder: the texts the user
// sees, the result, no partial file, and nothing touched outside the
// destination anywhere in the temporary root.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/disturb/Faults.h"
#include "setup_window/WorkingFolder.h"
#include "tests/hardening/HardeningFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace texts;

class InstallFaultTest : public HardeningTest {
 protected:
  bool CopyStage() {
    bool copied = false;
    WithInstallerFolder([&] { copied = form_->CopyProductFiles(); });
    return copied;
  }
};

// A copy that breaks off: the disk fills up after some bytes of one file, or
// another program cuts a source file while it is copied. The run says the
// copy failed instead of installing a shortened file, the files before it
// are whole, and of that file nothing is left. A cut source is the one
// change outside the destination, and it is not the run's.
struct CopyBreak {
  const char* label;
  const char* file;
  long long diskFullAfter;  // bytes written before the disk is full; -1: never
  long long shrinkAt;       // bytes copied when the source is cut; -1: never
};
void PrintTo(const CopyBreak& c, std::ostream* os) { *os << c.label; }

class CopyBreaksOff : public InstallFaultTest, public ::testing::WithParamInterface<CopyBreak> {};

TEST_P(CopyBreaksOff, LeavesNoPartialFile) {
  const CopyBreak& c = GetParam();
  const Snapshot before = Shot();
  const std::string source = Rel(std::string(kDistFolder) + "\\" + DistFile(c.file));
  if (c.diskFullAfter >= 0) {
    fault::Add({.call = "CopyFileA", .pathContains = c.file, .error = ERROR_DISK_FULL, .failAfterBytes = c.diskFullAfter});
  } else {
    fault::Add({.call = "CopyFileA", .pathContains = c.file, .shrinkSourceAt = c.shrinkAt});
  }
  const Snapshot after = RunToCopyFailure();
  std::vector<std::string> outside;
  if (c.shrinkAt >= 0) {
    outside.push_back("changed " + source);
    const std::string prefix = "file:";
    EXPECT_EQ(after.at(source), before.at(source).substr(0, prefix.size() + static_cast<size_t>(c.shrinkAt)));
  }
  EXPECT_EQ(ChangesOutside(before, after, Rel(kDest)), outside);
  EXPECT_EQ(Below(after, Rel(kDest)), Installed(IndexOf(c.file)));
}

INSTANTIATE_TEST_SUITE_P(InstallFault, CopyBreaksOff,
                         ::testing::Values(CopyBreak{"DiskFullInCorvan", "Corvan.exe", 1, -1},
                                           CopyBreak{"DiskFullInKxopr", "Kxopr.txt", 100, -1},
                                           CopyBreak{"DiskFullInImgDsp3", "ImgDsp3.dll", 150, -1},
                                           CopyBreak{"DiskFullInGifView", "GifView.spi", 20, -1},
                                           CopyBreak{"KxCut", "Kx.txt", -1, 3},
                                           CopyBreak{"ImgCut3Cut", "ImgCut3.dll", -1, 3},
                                           CopyBreak{"GifViewCut", "GifView.spi", -1, 3}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file of an earlier installation that is being replaced when the disk
// fills up stays as it was.
TEST_F(InstallFaultTest, DiskFullWhileReplacingKeepsTheEarlierFile) {
  root_->MakeFolder(std::string(kDest) + "\\System");
  root_->MakeFolder(std::string(kDest) + "\\Temp");
  root_->WriteFile(std::string(kDest) + "\\Image3.jpg", "the earlier picture");
  const Snapshot before = Shot();
  fault::Add({"CopyFileA", 0, "Image3.jpg", ERROR_DISK_FULL, 50});

  EXPECT_FALSE(CopyStage());

  const Snapshot after = Shot();
  EXPECT_EQ(ChangesOutside(before, after, Rel(kDest)), std::vector<std::string>{});
  Snapshot expected = Installed(IndexOf("Image3.jpg"));
  expected["Image3.jpg"] = "file:the earlier picture";
  EXPECT_EQ(Below(after, Rel(kDest)), expected);
}

// DEST\System goes away (or becomes a file) after the folders were made and
// before the copy: the program files are copied, the first module fails,
// System is not made again and a file standing there is not touched.
class SystemFolderGone : public InstallFaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SystemFolderGone, BetweenTheStages) {
  const bool replacedByFile = GetParam();
  const Snapshot before = Shot();
  host_->Answer(mrYes);
  ASSERT_TRUE(form_->PrepareDestination(kDest));
  const std::string system = root_->Host(std::string(kDest) + "\\System");
  ASSERT_TRUE(fs::remove(system));
  if (replacedByFile) root_->WriteFile(std::string(kDest) + "\\System", "not a folder");
  form_->Panel5->SetCaption(kCopying);

  EXPECT_FALSE(CopyStage());

  EXPECT_EQ(form_->Panel5->Caption(), kCopying + "ImgCom3.dll");
  const Snapshot after = Shot();
  EXPECT_EQ(ChangesOutside(before, after, Rel(kDest)), std::vector<std::string>{});
  Snapshot expected = Installed(kProgramFiles.size(), false);
  if (replacedByFile) expected["System"] = "file:not a folder";
  EXPECT_EQ(Below(after, Rel(kDest)), expected);
}

INSTANTIATE_TEST_SUITE_P(InstallFault, SystemFolderGone, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReplacedByAFile" : "Removed"; });

// The desktop folder is a file, or the link's name is a link that leads out
// of the desktop: the shortcut is reported as not made (or, for the link,
// counted as there), the run completes, and what the names lead to is
// untouched.
struct OddDesktop {
  const char* name;
  std::function<void(TempRoot&)> arrange;
  bool shortcutFails;
};
void PrintTo(const OddDesktop& c, std::ostream* os) { *os << c.name; }

std::string LinkPath() { return std::string(kDesktop) + "\\" + kLinkName; }

const OddDesktop kOddDesktops[] = {
    {"DesktopIsAFile",
     [](TempRoot& r) {
       fs::remove(r.Host(kDesktop));
       r.WriteFile(kDesktop, "a file where the desktop should be");
     },
     true},
    {"LinkNameLeadsToAMissingFileOutside",
     [](TempRoot& r) { fs::create_symlink(r.Path() + "/outside/victim.lnk", r.Host(LinkPath())); }, false},
    {"LinkNameLeadsToAFileOutside",
     [](TempRoot& r) {
       fs::create_directories(r.Path() + "/outside");
       std::ofstream(r.Path() + "/outside/victim.lnk") << "precious";
       fs::create_symlink(r.Path() + "/outside/victim.lnk", r.Host(LinkPath()));
     },
     false},
};

class DesktopThatIsNoFolder : public InstallFaultTest, public ::testing::WithParamInterface<OddDesktop> {};

TEST_P(DesktopThatIsNoFolder, RunCompletesAndTouchesNothingOutside) {
  std::vector<ExpectedBox> boxes = {Question(kDest + kCreateQuestion, kExamining),
                                    Question(kShortcutQuestion, kCopying + kPlugins.back())};
  if (GetParam().shortcutFails) boxes.push_back(Plain(kShortcutFailed, kShortcutMaking));
  boxes.push_back(Question(kReadmeQuestion, kDone));
  boxes.push_back(Plain(kDone, kDone));
  GetParam().arrange(*root_);
  const Snapshot before = Shot();
  QueueAnswers(*host_, boxes, {mrYes, mrYes, mrNo});

  form_->Button1->Click();

  ExpectBoxes(*host_, boxes);
  const Snapshot after = Shot();
  EXPECT_EQ(ChangesOutside(before, after, Rel(kDest)), std::vector<std::string>{});
  EXPECT_EQ(Below(after, Rel(kDest)), Installed(CopyOrder().size()));
}

INSTANTIATE_TEST_SUITE_P(InstallFault, DesktopThatIsNoFolder, ::testing::ValuesIn(kOddDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
