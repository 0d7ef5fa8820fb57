#include "platform/system/PartialFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace partialfiles {
namespace {

// Copies run one after another; a few slots leave room for a second caller.
constexpr int kSlots = 4;
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<bool> live{false};  // folder and name are complete
  int folder = -1;
  char name[256] = {};
  std::atomic<int> file{-1};  // -1: closed by the copy, or taken by the cleanup
};
Slot slots[kSlots];

// The signals whose default action ends the process.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
                                  SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGSTKFLT};
constexpr int kCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

std::mutex mutex;  // the handlers below, installed while something is watched
int watched = 0;
bool ours[kCount] = {};

// Closes the open file behind `file`, leaving /dev/null under its number.
void CloseKeepingNumber(int file) {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  if (dup2(null, file) == file) fcntl(file, F_SETFD, FD_CLOEXEC);
  close(null);
}

// Only async-signal-safe calls: it runs in a signal handler too.
void RemoveWatched() {
  for (Slot& slot : slots) {
    if (!slot.live.load()) continue;
    const int file = slot.file.exchange(-1);
    if (file >= 0) CloseKeepingNumber(file);
    unlinkat(slot.folder, slot.name, 0);
  }
}

extern "C" void RemoveAtExit() { RemoveWatched(); }

// The action was reset to the default on entry: once the names are gone the
// signal ends the process as it would have.
extern "C" void RemoveAndEnd(int signal) {
  const int saved = errno;
  RemoveWatched();
  raise(signal);
  errno = saved;
}

void InstallHandlers() {
  for (int i = 0; i < kCount; ++i) {
    struct sigaction now = {};
    if (sigaction(kEndingSignals[i], nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ours[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kCount; ++i) {
    if (!ours[i]) continue;
    ours[i] = false;
    struct sigaction now = {};
    // Only where ours is still in place (a signal may have reset it).
    if (sigaction(kEndingSignals[i], nullptr, &now) != 0 || now.sa_handler != RemoveAndEnd) continue;
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(kEndingSignals[i], &byDefault, nullptr);
  }
}

}  // namespace

int Watch(int folder, const char* name, int file) {
  static const bool atExit = std::atexit(RemoveAtExit) == 0;
  (void)atExit;
  if (std::strlen(name) >= sizeof slots[0].name) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool free = false;
    if (!slots[i].taken.compare_exchange_strong(free, true)) continue;
    slots[i].folder = folder;
    std::strcpy(slots[i].name, name);
    slots[i].file = file;
    {
      std::lock_guard lock(mutex);
      if (watched++ == 0) InstallHandlers();
    }
    slots[i].live = true;
    return i;
  }
  return -1;
}

bool TakeBack(int watch) {
  if (watch < 0 || watch >= kSlots) return true;
  return slots[watch].file.exchange(-1) >= 0;
}

void Forget(int watch) {
  if (watch < 0 || watch >= kSlots) return;
  slots[watch].live = false;
  slots[watch].file = -1;
  {
    std::lock_guard lock(mutex);
    if (--watched == 0) RestoreHandlers();
  }
  slots[watch].taken = false;
}

}  // namespace partialfiles
