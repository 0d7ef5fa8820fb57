// The whole program with a distribution whose modules are all 32-bit Windows
// DLLs (the Windows sample's imaging library and GIF plug-in), hostile
// Windows plug-ins beside them, under a Japanese locale, started from the
// distribution's folder: the picture of the day shows through the Windows
// twin, the product installs, Setup ends with 0, and nothing of ours is left
// running under Wine.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "picture/client/HostClient.h"
#include "platform/text/DateTime.h"
#include "tests/e2e/RunFixture.h"
#include "tests/support/InstallTexts.h"
#include "tests/support/LocaleScope.h"

namespace {

namespace fs = std::filesystem;

// How many processes name `folder` on their command line and run the twin or
// its bridge.
int TwinsOf(const std::string& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    const std::string words((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (words.find("picture-twin.exe") != std::string::npos && words.find(folder) != std::string::npos) ++count;
  }
  return count;
}

class WindowsDistributionRunTest : public RunTest {};

TEST_F(WindowsDistributionRunTest, ShowsThePictureThroughWindowsModulesBesideHostileOnes) {
  LocaleScope locale("ja_JP.UTF-8");
  if (!locale.Exists()) GTEST_SKIP() << "ja_JP.UTF-8 is not generated (scripts/ensure-locales.sh)";
  ASSERT_EQ(FormatDateTime("aaaa", Now()).find("Image"), std::string::npos) << "the locale gives no Japanese day names";
  const picture::HostSettings saved = picture::DefaultHostSettings();
  picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(3000);

  const std::string dist = root_->Host("D:\\dist");
  fs::copy(WINDOWS_DIST_DIR, dist, fs::copy_options::recursive);
  // Plug-ins are asked only when the library fails: a picture of the day it
  // cannot read leaves the plug-ins to show it.
  for (const char* hostile : {"twin_init_exit", "twin_hang", "twin_crash"}) {
    fs::copy_file(std::string(TWIN_FIXTURES_DIR) + "/" + hostile + ".spi", dist + "/" + hostile + ".spi");
  }
  UseDistribution(dist);
  StartIn(dist);

  const std::string dest = kDest;
  const std::vector<Step> script = WholeInstallation(dest, Press::Enter, Press::Enter, Press::Escape);
  EXPECT_EQ(Run(script), 0);
  picture::DefaultHostSettings() = saved;
  ExpectBoxesAsScripted(*user_, script);
  ASSERT_FALSE(user_->Seen().empty());
  // The sample's pictures are 640 x 480.
  EXPECT_EQ(user_->Seen().front().pictureWidth, 640);
  EXPECT_EQ(user_->Seen().front().pictureHeight, 480);
  EXPECT_EQ(picture::HostClient::Ahead(), nullptr);
  EXPECT_EQ(TwinsOf(dist), 0);
  EXPECT_TRUE(fs::exists(root_->Host(std::string(kDest) + "\\System\\ImgFile3.dll")));
}

// The same distribution with a picture of the day the library cannot read:
// the Windows plug-ins are asked, the hostile ones end or fault in the twin,
// and the good one after them (the sample's GIF plug-in cannot read it
// either, so a good fixture stands last) shows the picture.
TEST_F(WindowsDistributionRunTest, HostilePluginsBeforeAGoodOneLeaveThePictureShown) {
  LocaleScope locale("ja_JP.UTF-8");
  if (!locale.Exists()) GTEST_SKIP() << "ja_JP.UTF-8 is not generated (scripts/ensure-locales.sh)";
  ASSERT_EQ(FormatDateTime("aaaa", Now()).find("Image"), std::string::npos) << "the locale gives no Japanese day names";
  const picture::HostSettings saved = picture::DefaultHostSettings();
  picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(3000);

  const std::string dist = root_->Host("D:\\dist");
  fs::copy(WINDOWS_DIST_DIR, dist, fs::copy_options::recursive);
  for (int day = 0; day < 7; ++day) {
    std::ofstream(dist + "/Image" + std::to_string(day) + ".jpg", std::ios::binary | std::ios::trunc) << "not a JPEG";
  }
  // Plug-ins are listed in the folder's order, whatever it is: the good
  // one's picture shows either way (the twin's tests fix the order).
  const std::pair<const char*, const char*> plugins[] = {{"twin_init_exit", "A1.spi"},
                                                         {"twin_hang", "A2.spi"},
                                                         {"twin_crash", "A3.spi"},
                                                         {"twin_good_blue", "Z9.spi"}};
  for (const auto& [fixture, name] : plugins) {
    fs::copy_file(std::string(TWIN_FIXTURES_DIR) + "/" + fixture + ".spi", dist + "/" + name);
  }
  UseDistribution(dist);
  StartIn(dist);

  const std::string dest = kDest;
  const std::vector<Step> script = WholeInstallation(dest, Press::Enter, Press::Enter, Press::Escape);
  EXPECT_EQ(Run(script), 0);
  picture::DefaultHostSettings() = saved;
  ExpectBoxesAsScripted(*user_, script);
  ASSERT_FALSE(user_->Seen().empty());
  EXPECT_EQ(user_->Seen().front().pictureWidth, 3);
  EXPECT_EQ(user_->Seen().front().pictureHeight, 2);
  EXPECT_EQ(TwinsOf(dist), 0);
}

}  // namespace
