#include "platform/system/CopyProgress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace copyprogress {
namespace {

using Clock = std::chrono::steady_clock;

Listener g_listener = nullptr;

// A piece that takes longer than this leaves the window unpainted too long
// for comfort; pieces from the page cache take well under a millisecond.
constexpr auto kSlowPiece = std::chrono::milliseconds(20);
// Seen a slow piece since the listener was set.
bool g_slowSeen = false;

// The longest the calling thread waits for a copy on its own thread before
// it calls the listener again: well below the 100 ms after which a window
// looks stuck.
constexpr auto kWaitRound = std::chrono::milliseconds(10);

// On the caller's thread, where nothing is timed: the listener hears of each
// piece, and the copy goes on here.
class Told final : public Progress {
 public:
  bool PieceDone() override {
    if (g_listener != nullptr) g_listener();
    return false;
  }
};

// On the caller's thread, timed: the listener hears of each piece; once a
// piece was slow, the copy stops to go on on a thread of its own.
class Timed final : public Progress {
 public:
  bool PieceDone() override {
    // Timed before the listener paints: that is not the piece's time.
    if (Clock::now() - pieceBegan_ > kSlowPiece) g_slowSeen = true;
    if (g_listener != nullptr) g_listener();
    pieceBegan_ = Clock::now();
    return g_slowSeen;
  }

 private:
  Clock::time_point pieceBegan_ = Clock::now();
};

// What a copy on its own thread tells the thread that waits for it. Only
// its end wakes the waiting thread: pieces are many and mostly quick, and the
// listener is called every round anyway.
struct Pieces final : Progress {
  bool PieceDone() override {
    done.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::mutex mutex;
  std::condition_variable finishedChanged;
  std::atomic<long long> done{0};
  bool finished = false;
};

// Goes on with `copy` on a thread of its own, calling `listener` here. What
// either throws reaches the caller once the copy's thread has ended.
void RunOnOwnThread(Listener listener, const std::function<bool(Progress&)>& copy) {
  Pieces pieces;
  std::exception_ptr thrown;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        copy(pieces);
      } catch (...) {
        thrown = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(pieces.mutex);
        pieces.finished = true;
      }
      pieces.finishedChanged.notify_one();
    });
  } catch (const std::system_error&) {
    // No thread to be had: go on here, the listener after each piece.
    Told told;
    copy(told);
    return;
  }
  struct Joiner {
    std::thread& thread;
    ~Joiner() {
      if (thread.joinable()) thread.join();
    }
  } joiner{worker};
  std::unique_lock<std::mutex> lock(pieces.mutex);
  long long heard = 0;
  for (;;) {
    pieces.finishedChanged.wait_for(lock, kWaitRound, [&] { return pieces.finished; });
    const long long done = pieces.done.load(std::memory_order_relaxed);
    // After the end, the listener hears of the last pieces once more.
    if (pieces.finished && done == heard) break;
    heard = done;
    lock.unlock();
    listener();
    lock.lock();
  }
  lock.unlock();
  worker.join();
  if (thrown) std::rethrow_exception(thrown);
}

}  // namespace

void SetListener(Listener listener) {
  g_listener = listener;
  g_slowSeen = false;
}

void RunReporting(long long bytes, const std::function<bool(Progress&)>& copy) {
  const Listener listener = g_listener;
  if (listener == nullptr) {
    Told unheard;
    copy(unheard);
    return;
  }
  if (!g_slowSeen || bytes <= kPieceBytes) {
    Timed here;
    if (copy(here)) return;
  }
  RunOnOwnThread(listener, copy);
}

}  // namespace copyprogress
