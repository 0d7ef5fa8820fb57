// Child subreaper, orphan sweep and ending a process tree.
#include "platform/process/Adoption.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/WineServer.h"

namespace adoption {
namespace {

std::recursive_mutex mutex;
std::set<pid_t> owned;
bool active = false;

// How long ending a tree waits for its processes to be gone. A killed
// process ends at once unless it sits in an uninterruptible wait (a dead
// network file system); then we go on without it rather than hang.
constexpr std::chrono::milliseconds kGoneBound{3000};
// Rounds of stopping before the tree is taken as it is: each round finds
// only what was started before the previous round's stops took hold.
constexpr int kStopRounds = 200;

struct ProcessInfo {
  pid_t parent = 0;
  char state = '?';
};

// Every process's parent and state, from /proc.
std::map<pid_t, ProcessInfo> ProcessTable() {
  std::map<pid_t, ProcessInfo> table;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return table;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size()) continue;
    ProcessInfo info;
    info.state = line[close + 2];
    info.parent = static_cast<pid_t>(std::strtol(line.c_str() + close + 4, nullptr, 10));
    table[static_cast<pid_t>(pid)] = info;
  }
  ::closedir(proc);
  return table;
}

// Wine's server and the services it starts beside it are the prefix's, not
// the module's: they and what may run below them are left alone
// (WineServer.h). Each process is looked at once per ending.
class Spared {
 public:
  Spared() : servers_(process::WineServers::OfInstalledWine()) {}
  bool operator()(pid_t pid) {
    if (servers_.Empty()) return false;
    const auto [it, fresh] = known_.emplace(pid, false);
    if (fresh) it->second = servers_.Runs(pid) || servers_.RunsService(pid);
    return it->second;
  }

 private:
  process::WineServers servers_;
  std::map<pid_t, bool> known_;
};

std::vector<pid_t> DescendantsIn(const std::map<pid_t, ProcessInfo>& table, pid_t root, Spared& spared) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& [pid, info] : table) children.emplace(info.parent, pid);
  std::vector<pid_t> found;
  std::vector<pid_t> todo = {root};
  while (!todo.empty()) {
    const pid_t next = todo.back();
    todo.pop_back();
    auto [from, to] = children.equal_range(next);
    for (auto it = from; it != to; ++it) {
      if (spared(it->second)) continue;
      found.push_back(it->second);
      todo.push_back(it->second);
    }
  }
  return found;
}

bool IsStoppedOrGone(char state) { return state == 'T' || state == 't' || state == 'Z' || state == 'X'; }

int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

// Waits until each process has ended (a zombie counts as ended), at most
// kGoneBound in all. Through pidfds where the kernel has them, else by
// looking at /proc.
void WaitUntilGone(const std::vector<pid_t>& pids) {
  const auto deadline = std::chrono::steady_clock::now() + kGoneBound;
  std::vector<pollfd> fds;
  std::vector<pid_t> unwatched;
  for (pid_t pid : pids) {
    const int fd = OpenPidfd(pid);
    if (fd >= 0) {
      fds.push_back({fd, POLLIN, 0});
    } else if (errno != ESRCH) {
      unwatched.push_back(pid);
    }
  }
  std::size_t open = fds.size();
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int n = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR) break;
    for (pollfd& p : fds) {
      if (p.fd >= 0 && p.revents != 0) {
        ::close(p.fd);
        p.fd = -1;  // poll skips negative descriptors
        --open;
      }
    }
  }
  for (pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  while (!unwatched.empty() && std::chrono::steady_clock::now() < deadline) {
    const auto table = ProcessTable();
    std::erase_if(unwatched, [&](pid_t pid) {
      const auto it = table.find(pid);
      return it == table.end() || it->second.state == 'Z' || it->second.state == 'X';
    });
    if (!unwatched.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// At exit, what the helpers still running have started is ended too: the
// helpers themselves end with this process (their parent-death signal), and
// what they leave would otherwise go to init.
void AtExit() {
  std::lock_guard lock(mutex);
  if (!active) return;
  for (pid_t pid : owned) EndDescendants(pid);
  EndOrphans();
}

// Stops the owned helpers that run, so none ends (and gives its orphans
// away) while adoption is off; returns those it stopped. One stopped already
// (by someone else) is left stopped afterwards.
std::vector<pid_t> HoldOwned() {
  std::vector<pid_t> held;
  const auto before = ProcessTable();
  for (pid_t pid : owned) {
    const auto it = before.find(pid);
    if (it == before.end() || IsStoppedOrGone(it->second.state)) continue;
    if (::kill(pid, SIGSTOP) == 0) held.push_back(pid);
  }
  for (int round = 0; round < kStopRounds; ++round) {
    const auto table = ProcessTable();
    bool settled = true;
    for (pid_t pid : held) {
      const auto it = table.find(pid);
      if (it != table.end() && !IsStoppedOrGone(it->second.state)) settled = false;
    }
    if (settled) break;
    std::this_thread::yield();
  }
  return held;
}

}  // namespace

void Begin() {
  std::lock_guard lock(mutex);
  if (active) return;
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return;
  active = true;
  std::atexit(AtExit);
}

bool Active() {
  std::lock_guard lock(mutex);
  return active;
}

void Starting(const std::function<void()>& start) {
  std::lock_guard lock(mutex);
  start();
}

void Own(pid_t pid) {
  std::lock_guard lock(mutex);
  owned.insert(pid);
}

void Disown(pid_t pid) {
  std::lock_guard lock(mutex);
  owned.erase(pid);
}

void EndDescendants(pid_t root) {
  Spared spared;
  std::set<pid_t> stopped;
  for (int round = 0; round < kStopRounds; ++round) {
    const auto table = ProcessTable();
    bool settled = true;
    for (pid_t pid : DescendantsIn(table, root, spared)) {
      if (stopped.insert(pid).second) {
        ::kill(pid, SIGSTOP);
        settled = false;
      } else if (!IsStoppedOrGone(table.at(pid).state)) {
        settled = false;  // its stop has not taken hold yet
      }
    }
    if (settled) break;
    if (round > 0) std::this_thread::yield();
  }
  const std::vector<pid_t> all(stopped.begin(), stopped.end());
  for (pid_t pid : all) ::kill(pid, SIGKILL);
  WaitUntilGone(all);
}

void EndOrphans() {
  std::lock_guard lock(mutex);
  if (!active) return;
  const pid_t self = ::getpid();
  Spared spared;
  // Orphans that were running may leave orphans of their own while they
  // are ended: look again until none is left, or none could be reaped.
  std::vector<pid_t> previous;
  for (int round = 0; round < kStopRounds; ++round) {
    std::vector<pid_t> orphans;
    for (const auto& [pid, info] : ProcessTable()) {
      if (info.parent == self && owned.count(pid) == 0 && !spared(pid)) orphans.push_back(pid);
    }
    if (orphans.empty() || orphans == previous) return;
    previous = orphans;
    for (pid_t pid : orphans) ::kill(pid, SIGSTOP);
    for (pid_t pid : orphans) EndDescendants(pid);
    for (pid_t pid : orphans) ::kill(pid, SIGKILL);
    WaitUntilGone(orphans);
    for (pid_t pid : orphans) ::waitpid(pid, nullptr, WNOHANG);
  }
}

void WithoutAdopting(const std::function<void()>& start) {
  std::lock_guard lock(mutex);
  if (!active) {
    start();
    return;
  }
  // While adoption is off nothing of a helper's may be orphaned: orphans we
  // hold are ended first, and the helpers (subreapers of their own trees,
  // so only their own end could give processes away) are held stopped.
  EndOrphans();
  const std::vector<pid_t> held = HoldOwned();
  ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  start();
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  for (pid_t pid : held) ::kill(pid, SIGCONT);
}

}  // namespace adoption
