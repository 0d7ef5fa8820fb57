// The distribution in a folder whose host name CP932 cannot hold ("ü-josé"),
// under a Shift-JIS and a UTF-8 locale, started from that folder and from
// another one: the whole product installs, the picture of the day shows when
// started from the distribution folder, and the read-me viewer starts in the
// folder the program started in.
#include <filesystem>
#include <string>

#include "platform/text/DateTime.h"
#include "tests/e2e/RunFixture.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/InstallTexts.h"

namespace {

namespace fs = std::filesystem;

struct ForeignRun {
  const char* name;
  const char* locale;
  bool fromDistribution;  // else from C:\work
};

void PrintTo(const ForeignRun& c, std::ostream* os) { *os << c.name; }

class ForeignFolderRunTest : public RunTest, public ::testing::WithParamInterface<ForeignRun> {};

TEST_P(ForeignFolderRunTest, InstallsAndShowsThePictureAsFromAnyFolder) {
  const ForeignRun& c = GetParam();
  LocaleScope locale(c.locale);
  if (!locale.Exists()) GTEST_SKIP() << c.locale << " is not generated (scripts/ensure-locales.sh)";
  // The picture of the day is one of the seven whatever the day.
  ASSERT_EQ(FormatDateTime("aaaa", Now()).find("Image"), std::string::npos) << "the locale gives no Japanese day names";

  const std::string dist = fs::canonical(root_->Host("D:\\")).string() + "/\xC3\xBC-jos\xC3\xA9/dist";
  fs::create_directories(dist);
  fs::copy(Distribution(), dist, fs::copy_options::recursive);
  UseDistribution(dist);
  const std::string startedIn = c.fromDistribution ? dist : root_->Host("C:\\work");
  StartIn(startedIn);

  const std::string dest = kDest;
  const std::vector<Step> script = WholeInstallation(dest, Press::Enter, Press::Enter, Press::Enter);
  EXPECT_EQ(Run(script), 0);
  ExpectBoxesAsScripted(*user_, script);

  Tree expected = {"System/", "Temp/", "System/GifView.spi"};
  for (const std::string& name : kProgramFiles) expected.insert(name);
  for (const std::string& name : kLibraryModules) expected.insert("System/" + name);
  EXPECT_EQ(TreeOf(root_->Host(kDest)), expected);
  for (const std::string& entry : expected) {
    if (entry.back() == '/') continue;
    const std::string name = fs::path(entry).filename().string();
    EXPECT_TRUE(ReadHostFile(root_->Host(kDest) + "/" + entry) == ReadHostFile(dist + "/" + name)) << entry;
  }
  EXPECT_TRUE(fs::exists(root_->Host(std::string(kDesktop) + "\\" + kLinkName)));

  // The library reads the picture relative to the folder started in, so only
  // a start in the distribution folder shows it.
  ASSERT_FALSE(user_->Seen().empty());
  const SeenBox& first = user_->Seen().front();
  if (c.fromDistribution) {
    EXPECT_GT(first.pictureWidth, 0);
    EXPECT_GT(first.pictureHeight, 0);
  }
  EXPECT_EQ(NotepadRecord(), "1|Readme.txt|" + startedIn + "\n");
}

INSTANTIATE_TEST_SUITE_P(Runs, ForeignFolderRunTest,
                         ::testing::Values(ForeignRun{"ShiftJisFromTheDistribution", "ja_JP.SJIS", true},
                                           ForeignRun{"ShiftJisFromAnotherFolder", "ja_JP.SJIS", false},
                                           ForeignRun{"Utf8FromTheDistribution", "ja_JP.UTF-8", true},
                                           ForeignRun{"Utf8FromAnotherFolder", "ja_JP.UTF-8", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
