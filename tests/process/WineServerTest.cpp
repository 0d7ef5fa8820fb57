// Ending a helper's tree, and the sweep of what it left when it ended by
// itself, leave Wine's server and the prefix's services alone: a process that
// runs the server file of the Wine on PATH, or its loader as a service of the
// system folder, outlives both; the same program under the server's name in
// another folder (a name a module could choose), the loader as any other
// Windows program, and any other process the helper started end as before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/Child.h"
#include "platform/process/WineServer.h"

namespace {

namespace fs = std::filesystem;

// 'R', 'S', 'Z', ... of a process, or 0 when there is none.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

bool Running(pid_t pid) {
  const char state = StateOf(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

struct EndCase {
  const char* name;
  bool helperStays;  // the helper is killed; else it ends by itself
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WineServerTest : public ::testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wineserver-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The installed Wine: a `wineserver` first on PATH. A stand-in that
    // waits serves as its server; a copy of it elsewhere is a module's.
    fs::create_directories(dir_ / "wine");
    fs::create_directories(dir_ / "module");
    fs::copy_file("/bin/sleep", dir_ / "wine" / "wineserver");
    fs::copy_file("/bin/sleep", dir_ / "wine" / "wine64");
    fs::copy_file("/bin/sleep", dir_ / "module" / "wineserver");
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "/usr/bin:/bin";
    setenv("PATH", ((dir_ / "wine").string() + ":" + savedPath_).c_str(), 1);
    ASSERT_EQ(mkfifo((dir_ / "pids").c_str(), 0600), 0);
  }
  void TearDown() override {
    for (pid_t pid : {server_, decoy_, other_, service_, program_}) {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
    setenv("PATH", savedPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string savedPath_;
  pid_t server_ = 0;
  pid_t decoy_ = 0;
  pid_t other_ = 0;
  pid_t service_ = 0;  // the loader as the prefix's services.exe
  pid_t program_ = 0;  // the loader as a program a module started
};

TEST_P(WineServerTest, TheServerOutlivesTheHelperWhatElseItStartedEnds) {
  const std::string script =
      "\"$1\" 600 </dev/null >/dev/null 2>&1 & s=$!\n"
      "\"$2\" 600 </dev/null >/dev/null 2>&1 & d=$!\n"
      "/bin/sleep 600 </dev/null >/dev/null 2>&1 & o=$!\n"
      "(exec -a 'C:\\windows\\system32\\services.exe' \"$5\" 600 </dev/null >/dev/null 2>&1) & v=$!\n"
      "(exec -a 'C:\\windows\\system32\\rundll32.exe' \"$5\" 600 </dev/null >/dev/null 2>&1) & p=$!\n"
      "echo \"$s $d $o $v $p\" > \"$3\"\n"
      "[ \"$4\" = stay ] && exec /bin/sleep 600\n"
      "exit 0\n";
  auto helper = ChildProcess::Start(
      "/bin/bash", {"-c", script, "bash", (dir_ / "wine" / "wineserver").string(),
                    (dir_ / "module" / "wineserver").string(), (dir_ / "pids").string(),
                    GetParam().helperStays ? "stay" : "leave", (dir_ / "wine" / "wine64").string()},
      0);
  ASSERT_NE(helper, nullptr);
  {
    std::ifstream pids(dir_ / "pids");  // opens once the helper writes
    pids >> server_ >> decoy_ >> other_ >> service_ >> program_;
  }
  ASSERT_GT(server_, 0);
  ASSERT_GT(decoy_, 0);
  ASSERT_GT(other_, 0);
  ASSERT_GT(service_, 0);
  ASSERT_GT(program_, 0);
  const process::WineServers wine = process::WineServers::OfInstalledWine();
  ASSERT_TRUE(wine.Runs(server_));
  ASSERT_FALSE(wine.Runs(decoy_));
  // The subshells have taken their names by the time they run the loader.
  for (int i = 0; i < 1000 && !wine.RunsService(service_); ++i) usleep(10000);
  ASSERT_TRUE(wine.RunsService(service_));
  ASSERT_FALSE(wine.RunsService(program_));

  if (GetParam().helperStays) {
    helper->Kill();
  } else {
    ASSERT_TRUE(helper->WaitForExit(60000));
  }
  EXPECT_TRUE(Running(server_));
  EXPECT_TRUE(Running(service_));
  EXPECT_FALSE(Running(decoy_));
  EXPECT_FALSE(Running(other_));
  EXPECT_FALSE(Running(program_));
}

const EndCase kEnds[] = {{"HelperKilled", true}, {"HelperEndedByItself", false}};
INSTANTIATE_TEST_SUITE_P(Ends, WineServerTest, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Without the Wine on PATH that runs it, a file named like a server is none.
TEST(WineServers, OnlyTheFilesOfTheWineOnPath) {
  const char* path = std::getenv("PATH");
  const std::string saved = path != nullptr ? path : "/usr/bin:/bin";
  const char* named = std::getenv("WINESERVER");
  const std::string savedNamed = named != nullptr ? named : "";
  unsetenv("WINESERVER");
  setenv("PATH", "/nonexistent", 1);
  EXPECT_TRUE(process::WineServers::OfInstalledWine().Empty());
  setenv("WINESERVER", "/bin/sleep", 1);
  EXPECT_FALSE(process::WineServers::OfInstalledWine().Empty());
  EXPECT_FALSE(process::WineServers::OfInstalledWine().Runs(getpid()));
  setenv("PATH", saved.c_str(), 1);
  if (named != nullptr) {
    setenv("WINESERVER", savedNamed.c_str(), 1);
  } else {
    unsetenv("WINESERVER");
  }
}

}  // namespace
