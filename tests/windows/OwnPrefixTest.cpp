// The twin's own Wine prefix, in a cache folder of this test's, is prepared
// all or nothing: its first start prepares it whole and shows the picture
// through the Windows imaging library (whose registrations a half-prepared
// prefix lacks), and a preparation ended early leaves no prefix that Wine
// would take as prepared, so the next start prepares it again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "picture/client/HostClient.h"
#include "platform/process/WinePrefix.h"
#include "tests/picture/PictureSupport.h"

namespace {

using namespace picture_test;
namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits for `path` or `other` to appear; a preparation takes seconds, so
// the bound is only there to end a test whose Wine never gets that far.
bool EitherAppears(const fs::path& path, const fs::path& other) {
  for (int look = 0; look < 6000; ++look) {
    if (fs::exists(path) || fs::exists(other)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class OwnPrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run's shared prefix is not used here: the prefix is chosen as
    // Setup chooses it, in this test's cache folder.
    picture::DefaultHostSettings().winePrefix.clear();
    picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(3000);
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr) savedCache_ = cache;
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    for (const char* name : {"ImgCom3.dll", "ImgScan3.dll", "ImgEtc3.dll", "ImgFile3.dll", "ImgDsp3.dll",
                             "ImgCut3.dll", "ImgTiff3.dll"}) {
      installer_.AddModule(std::string(WINDOWS_SAMPLE_DIR) + "/" + name, name);
    }
    installer_.WriteWork("day.jpg", MakeJpeg(64, 48));
  }
  void TearDown() override {
    installer_.DestroyForm();
    // Every Wine server of these prefixes ends with the test.
    for (const fs::path& prefix : {prefix_, staging_}) {
      if (fs::exists(prefix)) std::system(("WINEPREFIX='" + prefix.string() + "' wineserver -k 2>/dev/null").c_str());
    }
    if (savedCache_.empty()) {
      unsetenv("XDG_CACHE_HOME");
    } else {
      setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
    }
    picture::DefaultHostSettings() = saved_;
  }

  // A form shows the JPEG through the Windows library, in a fresh twin.
  void ExpectPictureShown() {
    TFrameForm& form = installer_.MakeForm();
    form.Panel2->SetWidth(600);
    form.Panel2->SetHeight(400);
    ShowNow(form, "day.jpg");
    EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 64);
    EXPECT_EQ(form.Image1->Picture()->Bitmap()->Height(), 48);
    installer_.DestroyForm();
  }

  // The prefix is there whole, under its name only, and names no staging
  // folder of its preparation.
  void ExpectPreparedWhole() {
    EXPECT_TRUE(fs::exists(prefix_ / ".update-timestamp"));
    EXPECT_FALSE(fs::exists(staging_));
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
      const std::string text = Contents(prefix_ / hive);
      EXPECT_FALSE(text.empty()) << hive;
      EXPECT_EQ(text.find(staging_.filename().string()), std::string::npos) << hive;
    }
  }

  const picture::HostSettings saved_ = picture::DefaultHostSettings();
  std::string savedCache_;
  Installer installer_;
  const fs::path cache_ = fs::path(installer_.InWork("cache"));
  const fs::path prefix_ = cache_ / "corvalen" / "wine";
  const fs::path staging_ = process::StagingPrefixOf(prefix_.string());
};

TEST_F(OwnPrefixTest, FirstStartPreparesThePrefixWholeAndShowsThePicture) {
  ASSERT_FALSE(fs::exists(prefix_));
  ExpectPictureShown();
  ExpectPreparedWhole();
  // The renamed prefix serves the next twin as it is.
  const std::string stamp = Contents(prefix_ / ".update-timestamp");
  ExpectPictureShown();
  EXPECT_EQ(Contents(prefix_ / ".update-timestamp"), stamp);
}

TEST_F(OwnPrefixTest, PreparationEndedEarlyIsRedoneWhole) {
  {
    picture::HostClient client(picture::DefaultHostSettings());
    client.BindAhead(fs::path(installer_.InDist("x")).parent_path().string());
    ASSERT_NE(client.TwinIfMade(), nullptr);
    // Wine is at work: a prefix's drive is made early on, seconds before
    // its preparation ends.
    ASSERT_TRUE(EitherAppears(staging_ / "drive_c", prefix_ / "drive_c")) << "Wine did not start preparing";
    const pid_t bridge = client.TwinIfMade()->HostPid();
    client.Release();
    EXPECT_TRUE(ProcessGone(bridge));
  }
  EXPECT_FALSE(fs::exists(prefix_)) << "a preparation ended early left a prefix under the final name";

  ExpectPictureShown();
  ExpectPreparedWhole();
}

}  // namespace
