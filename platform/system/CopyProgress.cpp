#include "platform/system/CopyProgress.h"

#include <chrono>
#include <thread>

namespace copyprogress {
namespace {

Listener g_listener = nullptr;
long long g_bytesPerSecond = 0;

}  // namespace

void SetListener(Listener listener) { g_listener = listener; }

void SetSlowMediumForTesting(long long bytesPerSecond) { g_bytesPerSecond = bytesPerSecond; }

void Advance(long long bytes) {
  if (g_bytesPerSecond > 0 && bytes > 0) {
    // The time this piece would have taken to read from the slow medium.
    std::this_thread::sleep_for(std::chrono::microseconds(bytes * 1000000 / g_bytesPerSecond));
  }
  if (g_listener != nullptr) g_listener();
}

}  // namespace copyprogress
