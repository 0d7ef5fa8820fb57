// The display goes away while a file is copied to a destination without
// unnamed files (a FUSE mount; NFS and SMB shares behave the same): the
// window library ends the process, and no part of the file is left under any
// name. Needs Xvfb and bindfs; skipped where FUSE cannot be mounted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempRoot.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A started program, ended by its id when the test is over.
struct Started {
  pid_t pid = -1;
  ~Started() { End(); }
  int End(int signal = SIGKILL) {
    if (pid <= 0) return -1;
    kill(pid, signal);
    return Wait();
  }
  int Wait() {
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) pid = -1;
    return status;
  }
};

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool OnPath(const char* program) { return system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

// Entries of a host folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(DisplayLossTest, LeavesNoPartOfTheFileOnADestinationWithoutUnnamedFiles) {
  for (const char* tool : {"Xvfb", "bindfs", "fusermount"}) {
    if (!OnPath(tool)) GTEST_FAIL() << tool << " is missing: scripts/install-deps.sh installs it";
  }
  TempRoot root;
  root.MakeFolder("C:\\Dist");
  root.MakeFolder("C:\\Backing");
  root.MakeFolder("C:\\Dest");
  {
    // Large enough that the copy is still running when the display goes.
    std::ofstream big(root.Host("C:\\Dist\\Corvan.exe"), std::ios::binary);
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 256; ++i) big.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const std::string backing = root.Host("C:\\Backing");
  const std::string mount = root.Host("C:\\Dest");

  Started bindfs{Spawn({"bindfs", "-f", backing, mount})};
  ASSERT_GT(bindfs.pid, 0);
  // The mount is there once the folder's device differs from its parent's.
  bool mounted = false;
  for (int i = 0; i < 2000 && !mounted; ++i) {
    int status = 0;
    if (waitpid(bindfs.pid, &status, WNOHANG) == bindfs.pid) {
      bindfs.pid = -1;
      GTEST_SKIP() << "FUSE is not available here: bindfs could not mount";
    }
    struct stat folder = {}, parent = {};
    mounted = stat(mount.c_str(), &folder) == 0 && stat(fs::path(mount).parent_path().c_str(), &parent) == 0 &&
              folder.st_dev != parent.st_dev;
    if (!mounted) usleep(5000);
  }
  ASSERT_TRUE(mounted);
  struct Unmount {
    std::string at;
    ~Unmount() { system(("fusermount -u '" + at + "' 2>/dev/null").c_str()); }
  } unmount{mount};
  // The premise: this destination has no unnamed files.
  const int unnamed = open(mount.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (unnamed >= 0) close(unnamed);
  ASSERT_LT(unnamed, 0) << "the FUSE mount offers O_TMPFILE";

  int displayPipe[2];
  ASSERT_EQ(pipe(displayPipe), 0);
  Started xvfb{Spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-nolisten", "tcp"})};
  close(displayPipe[1]);
  ASSERT_GT(xvfb.pid, 0);
  char number[32] = {};
  const ssize_t n = read(displayPipe[0], number, sizeof number - 1);
  close(displayPipe[0]);
  ASSERT_GT(n, 0) << "Xvfb did not start";
  const std::string display = ":" + std::string(number, strcspn(number, "\n"));

  setenv("DISPLAY", display.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  Started copy{Spawn({COPY_ON_DISPLAY_PATH, "C:\\Dist\\Corvan.exe", "C:\\Dest\\Corvan.exe"})};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("DISPLAY");
  ASSERT_GT(copy.pid, 0);

  // Once the file is being written under a name of its own, the copy is
  // held, the display ended, and the copy let go on.
  bool writing = false;
  while (!writing) {
    int status = 0;
    ASSERT_NE(waitpid(copy.pid, &status, WNOHANG), copy.pid) << "the copy ended before it wrote";
    writing = !Entries(backing).empty();
    if (!writing) usleep(1000);
  }
  kill(copy.pid, SIGSTOP);
  xvfb.End(SIGTERM);
  kill(copy.pid, SIGCONT);
  const int status = copy.Wait();

  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy ran to its end: the display loss came too late";
  EXPECT_EQ(Entries(backing), std::vector<std::string>{});
}

}  // namespace
