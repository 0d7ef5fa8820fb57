// The Env that tests put in place of the real one: it fails calls by rule,
// breaks off, cuts or interrupts the copy whose CopyFileA a rule matched,
// slows every copy down and counts what went through a buffer. Everything
// else goes to the real Env.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Env.h"
#include "tests/support/disturb/CopyDisturbances.h"
#include "tests/support/disturb/Faults.h"

namespace {

struct Armed {
  fault::Rule rule;
  int seen = 0;
};

std::mutex rulesMutex;
std::vector<Armed> rules;

// The errno that the copy turns back into `error`.
int ErrnoFor(uint32_t error) {
  switch (error) {
    case 112: return ENOSPC;   // ERROR_DISK_FULL
    case 8: return ENOMEM;     // ERROR_NOT_ENOUGH_MEMORY
    case 32: return EBUSY;     // ERROR_SHARING_VIOLATION
    default: return EACCES;    // ERROR_ACCESS_DENIED and the rest
  }
}

class DisturbingEnv : public sys::Env {
 public:
  DWORD Admit(std::string_view call, std::string_view path) override {
    std::optional<fault::Rule> rule = fault::Check(call, path);
    if (call == "CopyFileA" || call == "WriteNewFile") {
      // A new copy or new file begins: only the rule that matched it
      // disturbs it. A new file's bytes go through Write, a copy's through
      // CopyRange or Read.
      std::lock_guard lock(mutex_);
      copy_ = {};
      if (rule && (rule->failAfterBytes >= 0 || rule->shrinkSourceAt >= 0 || rule->signalAtBytes >= 0)) {
        copy_ = {rule->failAfterBytes, ErrnoFor(rule->error), rule->shrinkSourceAt, rule->signalAtBytes, rule->signal, 0,
                 call == "WriteNewFile"};
        return ERROR_SUCCESS;
      }
    }
    if (rule) return rule->error;
    return sys::RealEnv().Admit(call, path);
  }

  ssize_t CopyRange(int in, int out, size_t size) override {
    return Piece(in, size, [&](size_t want) { return sys::RealEnv().CopyRange(in, out, want); }, false);
  }

  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Piece(fd, size, [&](size_t want) { return sys::RealEnv().Read(fd, buffer, want); }, true);
  }

  // A new file's write breaks off where its rule says.
  ssize_t Write(int fd, const void* data, size_t size) override {
    {
      std::lock_guard lock(mutex_);
      if (copy_.onWrite && copy_.failAfter >= 0) {
        if (copy_.moved >= copy_.failAfter) {
          errno = copy_.failErrno;
          return -1;
        }
        size = std::min<size_t>(size, static_cast<size_t>(copy_.failAfter - copy_.moved));
      }
    }
    const ssize_t n = sys::RealEnv().Write(fd, data, size);
    if (n > 0) {
      std::lock_guard lock(mutex_);
      if (copy_.onWrite) copy_.moved += n;
    }
    return n;
  }

  std::atomic<long long> bytesPerSecond{0};
  std::atomic<void (*)()> pieceHook{nullptr};
  std::atomic<long long> throughBuffer{0};

 private:
  struct Copy {
    long long failAfter = -1;
    int failErrno = 0;
    long long shrinkAt = -1;
    long long signalAt = -1;
    int signal = SIGTERM;
    long long moved = 0;
    bool onWrite = false;  // the disturbed call is a new file's, not a copy's
  };

  // One piece of the current copy from `in`, disturbed as its rule says.
  template <typename Move>
  ssize_t Piece(int in, size_t size, const Move& move, bool buffered) {
    {
      std::lock_guard lock(mutex_);
      if (copy_.signalAt >= 0 && copy_.moved >= copy_.signalAt) {
        copy_.signalAt = -1;
        raise(copy_.signal);
        errno = EINTR;  // as a blocked call that the signal broke off
        return -1;
      }
      if (copy_.failAfter >= 0 && copy_.moved >= copy_.failAfter) {
        errno = copy_.failErrno;
        return -1;
      }
      if (copy_.shrinkAt >= 0 && copy_.moved == copy_.shrinkAt) {
        const std::string source = "/proc/self/fd/" + std::to_string(in);
        if (truncate(source.c_str(), copy_.moved) != 0) return -1;
      }
      // Pieces end where a disturbance is due.
      for (long long stop : {copy_.failAfter, copy_.shrinkAt, copy_.signalAt}) {
        if (stop >= 0 && copy_.moved < stop) size = std::min<size_t>(size, static_cast<size_t>(stop - copy_.moved));
      }
    }
    const ssize_t n = move(size);
    if (n > 0) {
      std::lock_guard lock(mutex_);
      copy_.moved += n;
    }
    if (n > 0 && buffered) throughBuffer += n;
    if (const long long rate = bytesPerSecond; rate > 0 && n > 0) {
      // The time this piece would have taken to read from the slow medium.
      std::this_thread::sleep_for(std::chrono::microseconds(n * 1000000 / rate));
    }
    if (auto hook = pieceHook.load(); hook != nullptr && n > 0) hook();
    return n;
  }

  std::mutex mutex_;
  Copy copy_;
};

// Put in place at the first use and left there: it forwards whatever no
// rule or setting disturbs.
DisturbingEnv& Installed() {
  static DisturbingEnv* env = [] {
    auto* made = new DisturbingEnv;
    sys::UseEnv(made);
    return made;
  }();
  return *env;
}

}  // namespace

namespace fault {

void Add(const Rule& rule) {
  Installed();
  std::lock_guard lock(rulesMutex);
  rules.push_back({rule, 0});
}

void Clear() {
  std::lock_guard lock(rulesMutex);
  rules.clear();
}

std::optional<Rule> Check(std::string_view call, std::string_view path) {
  std::unique_lock lock(rulesMutex);
  std::optional<Rule> fired;
  for (Armed& armed : rules) {
    if (armed.rule.call != call) continue;
    if (!armed.rule.pathContains.empty() && path.find(armed.rule.pathContains) == std::string_view::npos) {
      continue;
    }
    ++armed.seen;
    bool fires = armed.rule.nth == 0 || armed.seen == armed.rule.nth;
    if (fires && !fired) fired = armed.rule;
  }
  if (!fired) return fired;
  if (fired->action) {
    // Run without the lock: the action may call the platform itself.
    lock.unlock();
    fired->action();
  }
  if (!fired->failCall) return std::nullopt;
  return fired;
}

}  // namespace fault

namespace disturb {

void SetSlowMedium(long long bytesPerSecond) { Installed().bytesPerSecond = bytesPerSecond; }

void SetPieceHook(void (*hook)()) { Installed().pieceHook = hook; }

long long BytesThroughBuffer() { return Installed().throughBuffer; }

}  // namespace disturb
