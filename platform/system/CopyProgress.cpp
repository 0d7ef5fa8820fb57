#include "platform/system/CopyProgress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace copyprogress {
namespace {

Listener g_listener = nullptr;
std::atomic<long long> g_bytesPerSecond{0};
std::atomic<long long> g_throughBuffer{0};
std::atomic<void (*)()> g_pieceHook{nullptr};

// The longest the calling thread waits for a piece before it calls the
// listener anyway: well below the 100 ms after which a window looks stuck.
constexpr auto kWaitRound = std::chrono::milliseconds(10);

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

}  // namespace

void SetListener(Listener listener) { g_listener = listener; }

void SetSlowMediumForTesting(long long bytesPerSecond) { g_bytesPerSecond = bytesPerSecond; }

void SetPieceHookForTesting(void (*hook)()) { g_pieceHook = hook; }

long long BytesThroughBuffer() { return g_throughBuffer; }

void Advance(long long bytes, Way way) {
  if (way == Way::ThroughBuffer) g_throughBuffer += bytes;
  const long long bytesPerSecond = g_bytesPerSecond;
  if (bytesPerSecond > 0 && bytes > 0) {
    // The time this piece would have taken to read from the slow medium.
    std::this_thread::sleep_for(std::chrono::microseconds(bytes * 1000000 / bytesPerSecond));
  }
  if (auto hook = g_pieceHook.load()) hook();
  if (Pieces* pieces = t_pieces) {
    pieces->done.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (g_listener != nullptr) g_listener();
}

void RunReporting(long long bytes, const std::function<void()>& copy) {
  const Listener listener = g_listener;
  if (listener == nullptr || bytes <= kPieceBytes) {
    copy();
    return;
  }
  Pieces pieces;
  std::thread worker;
  try {
    worker = std::thread([&] {
      t_pieces = &pieces;
      copy();
      t_pieces = nullptr;
      {
        std::lock_guard<std::mutex> lock(pieces.mutex);
        pieces.finished = true;
      }
      pieces.finishedChanged.notify_one();
    });
  } catch (const std::system_error&) {
    // No thread to be had: copy here, the listener after each piece.
    copy();
    return;
  }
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
}

}  // namespace copyprogress
