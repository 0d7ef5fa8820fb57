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

// A copy on the caller's thread: when its current piece began.
struct HereCopy {
  Clock::time_point pieceBegan;
};
thread_local HereCopy* t_here = nullptr;

// What a copy on its own thread tells the thread that waits for it. Only
// its end wakes the waiting thread: pieces are many and mostly quick, and the
// listener is called every round anyway.
struct Pieces {
  std::mutex mutex;
  std::condition_variable finishedChanged;
  std::atomic<long long> done{0};
  bool finished = false;
};
// Set on the copying thread while a copy runs there.
thread_local Pieces* t_pieces = nullptr;

// Goes on with `copy` on a thread of its own, calling `listener` here. What
// either throws reaches the caller once the copy's thread has ended.
void RunOnOwnThread(Listener listener, const std::function<bool()>& copy) {
  Pieces pieces;
  std::exception_ptr thrown;
  std::thread worker;
  try {
    worker = std::thread([&] {
      t_pieces = &pieces;
      try {
        copy();
      } catch (...) {
        thrown = std::current_exception();
      }
      t_pieces = nullptr;
      {
        std::lock_guard<std::mutex> lock(pieces.mutex);
        pieces.finished = true;
      }
      pieces.finishedChanged.notify_one();
    });
  } catch (const std::system_error&) {
    // No thread to be had: go on here, the listener after each piece.
    copy();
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

bool Advance() {
  if (Pieces* pieces = t_pieces) {
    pieces->done.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  HereCopy* here = t_here;
  // Timed before the listener paints: that is not the piece's time.
  if (here != nullptr && Clock::now() - here->pieceBegan > kSlowPiece) g_slowSeen = true;
  if (g_listener != nullptr) g_listener();
  if (here == nullptr) return false;
  here->pieceBegan = Clock::now();
  return g_slowSeen;
}

void RunReporting(long long bytes, const std::function<bool()>& copy) {
  const Listener listener = g_listener;
  if (listener == nullptr) {
    copy();
    return;
  }
  if (!g_slowSeen || bytes <= kPieceBytes) {
    HereCopy here{Clock::now()};
    t_here = &here;
    const bool finished = copy();
    t_here = nullptr;
    if (finished) return;
  }
  RunOnOwnThread(listener, copy);
}

}  // namespace copyprogress
