// The whole program with a distribution whose modules are all 32-bit Windows
// DLLs (the Windows sample's imaging library and GIF plug-in), hostile
// Windows plug-ins beside them, under a Japanese locale, started from the
// distribution's folder: the picture of the day shows through the Windows
// twin, the product installs, Setup ends with 0, and nothing of ours is left
// running under Wine.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "picture/client/HostClient.h"
#include "platform/text/DateTime.h"
#include "tests/e2e/RunFixture.h"
#include "tests/support/InstallTexts.h"
#include "tests/support/LocaleScope.h"
#include "tests/windows/TwinProcesses.h"

namespace {

namespace fs = std::filesystem;

// The Windows sample in D:\dist, started from there under a Japanese locale
// with a short time limit for the hostile plug-ins.
class WindowsDistributionRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    locale_.emplace("ja_JP.UTF-8");
    if (!locale_->Exists()) GTEST_SKIP() << "ja_JP.UTF-8 is not generated (scripts/ensure-locales.sh)";
    ASSERT_EQ(FormatDateTime("aaaa", Now()).find("Image"), std::string::npos)
        << "the locale gives no Japanese day names";
    saved_ = picture::DefaultHostSettings();
    picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(3000);
    dist_ = root_->Host("D:\\dist");
    fs::copy(WINDOWS_DIST_DIR, dist_, fs::copy_options::recursive);
  }
  void TearDown() override {
    if (saved_) picture::DefaultHostSettings() = *saved_;
    RunTest::TearDown();
  }

  // Puts the twin's fixture plug-in `fixture` into the distribution as `name`.
  void AddPlugin(const std::string& fixture, const std::string& name) const {
    fs::copy_file(std::string(TWIN_FIXTURES_DIR) + "/" + fixture + ".spi", dist_ + "/" + name);
  }

  // Installs from the distribution with every question answered, and checks
  // the boxes that came.
  void InstallFromTheDistribution() {
    UseDistribution(dist_);
    StartIn(dist_);
    const std::vector<Step> script = WholeInstallation(kDest, Press::Enter, Press::Enter, Press::Escape);
    EXPECT_EQ(Run(script), 0);
    picture::DefaultHostSettings() = *saved_;
    ExpectBoxesAsScripted(*user_, script);
  }

  std::string dist_;

 private:
  std::optional<LocaleScope> locale_;
  std::optional<picture::HostSettings> saved_;
};

TEST_F(WindowsDistributionRunTest, ShowsThePictureThroughWindowsModulesBesideHostileOnes) {
  // Plug-ins are asked only when the library fails: a picture of the day it
  // cannot read leaves the plug-ins to show it.
  for (const char* hostile : {"twin_init_exit", "twin_hang", "twin_crash"}) AddPlugin(hostile, std::string(hostile) + ".spi");
  InstallFromTheDistribution();
  ASSERT_FALSE(user_->Seen().empty());
  // The sample's pictures are 640 x 480.
  EXPECT_EQ(user_->Seen().front().pictureWidth, 640);
  EXPECT_EQ(user_->Seen().front().pictureHeight, 480);
  EXPECT_EQ(picture::HostClient::Ahead(), nullptr);
  EXPECT_EQ(TwinsOf(dist_), 0);
  EXPECT_TRUE(fs::exists(root_->Host(std::string(kDest) + "\\System\\ImgFile3.dll")));
}

// The same distribution with a picture of the day the library cannot read:
// the Windows plug-ins are asked, the hostile ones end or fault in the twin,
// and the good one after them (the sample's GIF plug-in cannot read it
// either, so a good fixture stands last) shows the picture.
TEST_F(WindowsDistributionRunTest, HostilePluginsBeforeAGoodOneLeaveThePictureShown) {
  for (int day = 0; day < 7; ++day) {
    std::ofstream(dist_ + "/Image" + std::to_string(day) + ".jpg", std::ios::binary | std::ios::trunc) << "not a JPEG";
  }
  // Plug-ins are listed in the folder's order, whatever it is: the good
  // one's picture shows either way (the twin's tests fix the order).
  AddPlugin("twin_init_exit", "A1.spi");
  AddPlugin("twin_hang", "A2.spi");
  AddPlugin("twin_crash", "A3.spi");
  AddPlugin("twin_good_blue", "Z9.spi");
  InstallFromTheDistribution();
  ASSERT_FALSE(user_->Seen().empty());
  EXPECT_EQ(user_->Seen().front().pictureWidth, 3);
  EXPECT_EQ(user_->Seen().front().pictureHeight, 2);
  EXPECT_EQ(TwinsOf(dist_), 0);
}

}  // namespace
