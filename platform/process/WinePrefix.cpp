#include "platform/process/WinePrefix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace process {
namespace {

namespace fs = std::filesystem;

// Runs `program` (from PATH) with `args` and `environment` added to ours,
// without a display, and waits for its end; true when it exited with 0. Its standard output
// goes to our error stream, its input is empty, and it is killed should this
// process end first.
bool RunToEnd(const std::string& program, const std::vector<std::string>& args, const Environment& environment) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int empty = ::open("/dev/null", O_RDONLY);
    if (empty < 0 || ::dup2(empty, 0) != 0 || ::dup2(2, 1) != 1) ::_exit(127);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    // Without a display: Wine's own "please wait" box would sit over the
    // installer's window and take its keyboard focus.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The environment for Wine programs of `prefix`.
Environment InPrefix(const std::string& prefix, Environment environment) {
  environment.emplace_back("WINEPREFIX", prefix);
  return environment;
}

bool Present(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Holds an exclusive lock on a folder while it lives (released by the
// kernel, too, when this process is killed).
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::string StagingPrefixOf(const std::string& prefix) { return prefix + ".preparing"; }

bool EnsureWinePrefix(const std::string& prefix, const Environment& environment) {
  if (Present(prefix)) return true;
  const fs::path parent = fs::path(prefix).parent_path();
  std::error_code error;
  fs::create_directories(parent, error);
  const FolderLock lock(parent.string());
  if (!lock.Held()) return false;
  // Another preparation may have finished while we waited for the lock.
  if (Present(prefix)) return true;

  const std::string staging = StagingPrefixOf(prefix);
  if (Present(staging)) {
    // A preparation ended early: its server may linger a few seconds, and a
    // fresh folder could meet it again through a reused inode number.
    RunToEnd("wineserver", {"-k"}, InPrefix(staging, environment));
    fs::remove_all(staging, error);
    if (error) return false;
  }
  const Environment wine = InPrefix(staging, environment);
  // The server writes the registry to the prefix only as it ends.
  if (!RunToEnd("wine", {"wineboot", "--init"}, wine) || !RunToEnd("wineserver", {"-w"}, wine)) return false;
  if (!fs::exists(fs::path(staging) / "system.reg", error)) return false;
  fs::rename(staging, prefix, error);
  if (error) {
    // Someone made the prefix without waiting for us: theirs is kept.
    fs::remove_all(staging, error);
    return Present(prefix);
  }
  return true;
}

}  // namespace process
