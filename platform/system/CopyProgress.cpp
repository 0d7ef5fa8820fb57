#include "platform/system/CopyProgress.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace copyprogress {
namespace {

Listener g_listener = nullptr;
long long g_bytesPerSecond = 0;
std::atomic<long long> g_throughBuffer{0};

}  // namespace

void SetListener(Listener listener) { g_listener = listener; }

void SetSlowMediumForTesting(long long bytesPerSecond) { g_bytesPerSecond = bytesPerSecond; }

long long BytesThroughBuffer() { return g_throughBuffer; }

void Advance(long long bytes, Way way) {
  if (way == Way::ThroughBuffer) g_throughBuffer += bytes;
  if (g_bytesPerSecond > 0 && bytes > 0) {
    // The time this piece would have taken to read from the slow medium.
    std::this_thread::sleep_for(std::chrono::microseconds(bytes * 1000000 / g_bytesPerSecond));
  }
  if (g_listener != nullptr) g_listener();
}

}  // namespace copyprogress
