// The ending signals noted inside an InterruptScope.
#include "platform/system/Interrupt.h"

#include <atomic>
#include <csignal>

namespace interrupt {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the thread that copies too; a lock-free atomic is safe in a handler.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Read by the thread that copies too.
std::atomic<int> depth{0};
struct sigaction previous[3];
bool installed[3] = {};

// Only a flag is set here: everything else happens on the thread that works.
extern "C" void Note(int signal) {
  int none = 0;
  noted.compare_exchange_strong(none, signal);
}

}  // namespace

InterruptScope::InterruptScope() {
  if (depth++ > 0) return;
  noted = 0;
  struct sigaction action = {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked call returns EINTR and sees the flag
  for (int i = 0; i < 3; ++i) {
    // A signal ignored since the start (nohup) stays ignored.
    installed[i] = sigaction(kSignals[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN &&
                   sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

InterruptScope::~InterruptScope() {
  if (--depth > 0) return;
  for (int i = 0; i < 3; ++i) {
    if (installed[i]) sigaction(kSignals[i], &previous[i], nullptr);
  }
}

int Interrupted() { return noted; }

bool StopRequested() { return depth > 0 && noted != 0; }

int ExitStatus(int code) { return noted != 0 ? 128 + noted : code; }

}  // namespace interrupt
