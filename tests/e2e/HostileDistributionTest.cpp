// A distribution that holds a plug-in which kills whatever process loads it,
// started from another folder so that the plug-ins are asked for the picture:
// the window still opens, the whole product installs (the bad plug-in is
// copied like any other), Setup ends with 0 and leaves no picture host.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "picture/client/HostClient.h"
#include "tests/e2e/RunFixture.h"
#include "tests/support/InstallTexts.h"

namespace {

namespace fs = std::filesystem;

class HostileDistributionTest : public RunTest {};

// How many picture hosts this process has started that still exist (a
// zombie counts: it was never reaped).
int PictureHostsLeft() {
  int left = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid;
    std::string name;
    char state = 0;
    pid_t parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(picture-host)") ++left;
  }
  return left;
}

TEST_F(HostileDistributionTest, ACrashingPluginInstallsWithTheRest) {
  const std::string dist = root_->Host("D:\\dist");
  fs::copy(Distribution(), dist, fs::copy_options::recursive);
  fs::copy_file(FIXTURE_HOSTILE_INIT_CRASH_PATH, dist + "/Broken.spi");
  fs::copy_file(FIXTURE_HOSTILE_HANG_PATH, dist + "/Frozen.spi");
  picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(1500);
  UseDistribution(dist);
  StartIn(root_->Host("C:\\work"));

  const std::string dest = kDest;
  const std::vector<Step> script = WholeInstallation(dest, Press::Enter, Press::Enter, Press::Escape);
  const int code = Run(script);
  picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(10'000);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(picture::HostClient::Ahead(), nullptr);
  EXPECT_EQ(PictureHostsLeft(), 0);

  Tree expected = {"System/", "Temp/", "System/GifView.spi", "System/Broken.spi", "System/Frozen.spi"};
  for (const std::string& name : kProgramFiles) expected.insert(name);
  for (const std::string& name : kLibraryModules) expected.insert("System/" + name);
  EXPECT_EQ(TreeOf(root_->Host(kDest)), expected);
  EXPECT_TRUE(fs::exists(root_->Host(std::string(kDesktop) + "\\" + kLinkName)));
}

}  // namespace
