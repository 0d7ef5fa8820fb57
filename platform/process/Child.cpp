#include "platform/process/Child.h"

#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/process/Adoption.h"
#include "platform/process/Resident.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimit = false;
#else
constexpr bool kAddressLimit = true;
#endif
#else
constexpr bool kAddressLimit = true;
#endif

// Runs in the child between vfork and exec, on the parent's memory while the
// parent waits: only system calls, nothing that writes what the parent owns.
// Signals arrive blocked; handlers are put back to their defaults before
// they are let through, so that none of the parent's runs here.
[[noreturn]] void BecomeChild(int socket, pid_t parent, const char* program, char* const* argv, size_t limit) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // What its modules start and leave stays in its tree while it lives (kept
  // across exec), so ending the tree ends all of it.
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  if (getppid() != parent) _exit(127);  // the parent is already gone
  if (socket == 3) {
    // Keep it across exec.
    if (fcntl(3, F_SETFD, 0) != 0) _exit(127);
  } else if (dup2(socket, 3) != 3) {
    _exit(127);
  }
  if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
    for (int fd = 4; fd < 1024; ++fd) close(fd);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (limit > 0 && kAddressLimit) {
    rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
  }
  execv(program, argv);
  _exit(127);
}

}  // namespace

bool ChildProcess::AddressLimitApplies() { return kAddressLimit; }

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                                                  size_t memoryLimit) {
  int ours = -1;
  int theirs = -1;
  if (!MakeChannelPair(&ours, &theirs)) return nullptr;
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // vfork: the window's process is large, and a copy of its page tables,
  // then a copy of every page it writes while the copy lives, would cost
  // more than the child's whole start.
  // What a helper's tree leaves behind when the helper ends comes to us.
  adoption::Begin();
  const pid_t parent = getpid();
  pid_t pid = -1;
  adoption::Starting([&] {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pid = vfork();
    if (pid == 0) BecomeChild(theirs, parent, program.c_str(), argv.data(), memoryLimit);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid > 0) adoption::Own(pid);
  });
  close(theirs);
  if (pid < 0) {
    close(ours);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, ours));
}

ChildProcess::~ChildProcess() { Kill(); }

size_t ChildProcess::ResidentBytes() const { return ResidentBytesOf(pid_); }

bool ChildProcess::WaitForExit(int timeoutMs) {
  if (pid_ <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      adoption::Disown(pid_);
      pid_ = -1;
      adoption::EndOrphans();  // what its tree left came to us as it ended
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The child's whole tree ends with it: whatever its modules started, in
// whatever session or process group, and what came to us from it before.
void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  adoption::EndDescendants(pid_);
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  adoption::Disown(pid_);
  pid_ = -1;
  adoption::EndOrphans();
}

std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}
