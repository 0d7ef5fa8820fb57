// The prefix's Wine server is shared: a Wine program the user started in the
// prefix talks to the server that Setup's twin started, and must outlive the
// twin's end. What a Windows module started, a Windows program too, still
// ends with the twin.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process/Spawn.h"
#include "platform/process/WineServer.h"
#include "tests/picture/PictureSupport.h"

namespace {

using namespace picture_test;
namespace fs = std::filesystem;

std::string WindowsPath(const fs::path& host) {
  std::string path = "Z:" + host.string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos ? 0 : static_cast<pid_t>(std::atol(line.c_str() + close + 4));
}

bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

std::vector<pid_t> Processes() {
  std::vector<pid_t> pids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const long pid = std::atol(entry.path().filename().c_str());
    if (pid > 0) pids.push_back(static_cast<pid_t>(pid));
  }
  return pids;
}

// The Wine servers that run below this process.
std::vector<pid_t> OurWineServers() {
  const auto servers = process::WineServers::OfInstalledWine();
  std::vector<pid_t> ours;
  for (pid_t pid : Processes()) {
    if (!servers.Runs(pid)) continue;
    for (pid_t up = ParentOf(pid); up > 1; up = ParentOf(up)) {
      if (up == getpid()) {
        ours.push_back(pid);
        break;
      }
    }
  }
  return ours;
}

// The running processes whose command line holds `word`.
std::vector<pid_t> Naming(const std::string& word) {
  std::vector<pid_t> found;
  for (pid_t pid : Processes()) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string words((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (words.find(word) != std::string::npos && Running(pid)) found.push_back(pid);
  }
  return found;
}

// Waits for a Wine program's first sign of life, its marker file; Wine's
// start in a prepared prefix takes a few seconds at most.
bool MarkerAppears(const fs::path& marker) {
  for (int look = 0; look < 6000; ++look) {
    if (fs::exists(marker)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Whatever the test leaves in the prefix ends with it, on every way out:
// the user's program by its id, then the prefix's server and its programs.
class EndsWineInPrefix {
 public:
  explicit EndsWineInPrefix(std::string prefix) : prefix_(std::move(prefix)) {}
  ~EndsWineInPrefix() {
    if (user > 0) kill(user, SIGKILL);
    const std::string command = "WINEPREFIX='" + prefix_ + "' wineserver -k >/dev/null 2>&1";
    std::system(command.c_str());
  }
  EndsWineInPrefix(const EndsWineInPrefix&) = delete;
  EndsWineInPrefix& operator=(const EndsWineInPrefix&) = delete;
  pid_t user = 0;

 private:
  std::string prefix_;
};

TEST(SharedWineServer, AProgramOfThePrefixOutlivesTheTwinWhatAModuleStartedDoesNot) {
  const char* prefixVariable = std::getenv("CORVALEN_TEST_WINEPREFIX");
  ASSERT_NE(prefixVariable, nullptr) << "run through ctest: the prefix is its fixture's";
  const std::string prefix = prefixVariable;
  // The twin is to start the prefix's server: any server still lingering
  // from an earlier test ends first.
  ASSERT_EQ(std::system(("WINEPREFIX='" + prefix + "' wineserver -w").c_str()), 0);
  EndsWineInPrefix ending(prefix);

  Installer installer;
  const fs::path work = fs::path(installer.InWork("x")).parent_path();
  const std::string waits = WindowsPath(fs::path(WINDOWS_TEST_PROGRAMS_DIR) / "Waits.exe");
  const fs::path moduleMarker = work / "module-started-waits";
  const fs::path userMarker = work / "user-started-waits";
  setenv("TWIN_FIXTURE_PROGRAM", ("\"" + waits + "\" " + WindowsPath(moduleMarker)).c_str(), 1);
  installer.AddModule(std::string(TWIN_FIXTURES_DIR) + "/twin_starts.spi", "Starts.spi");
  installer.AddModule(std::string(TWIN_FIXTURES_DIR) + "/twin_good_blue.spi", "Good.spi");
  installer.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = installer.MakeForm();
  ListPlugins(form, {"Starts.spi", "Good.spi"});
  ShowNow(form, "pic.gif");
  unsetenv("TWIN_FIXTURE_PROGRAM");
  EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 3);
  ASSERT_TRUE(MarkerAppears(moduleMarker)) << "the module's program did not start";
  const std::vector<pid_t> servers = OurWineServers();
  ASSERT_EQ(servers.size(), 1u) << "the twin did not start the prefix's server";

  // The user's program, started as a desktop starts it: outside Setup's tree.
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"WINEPREFIX", prefix},
                                    {"WINEDEBUG", "-all"},
                                    {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"}}) {
    setenv(name, value.c_str(), 1);
  }
  const std::string userMarkerPath = WindowsPath(userMarker);
  const char* argv[] = {"wine", waits.c_str(), userMarkerPath.c_str(), nullptr};
  const pid_t user = static_cast<pid_t>(spawnvp(P_NOWAIT, "wine", argv));
  for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"}) unsetenv(name);
  ASSERT_GT(user, 0);
  ending.user = user;
  const bool userStarted = MarkerAppears(userMarker);

  installer.DestroyForm();
  EXPECT_TRUE(userStarted) << "the user's program did not start";
  EXPECT_TRUE(Running(servers[0])) << "the twin's end took the prefix's server";
  EXPECT_TRUE(Running(user)) << "the user's program ended with the twin";
  EXPECT_EQ(Naming("module-started-waits"), std::vector<pid_t>{}) << "the module's program outlived the twin";
}

}  // namespace
