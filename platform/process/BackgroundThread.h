// A thread for work that must not hold the window up. Signals sent to the
// process keep going to the threads that were there before, whose handlers
// expect them: this thread has them all blocked.
#pragma once

#include <functional>
#include <thread>

class BackgroundThread {
 public:
  explicit BackgroundThread(std::function<void()> body);
  ~BackgroundThread();  // waits for the body to return
  BackgroundThread(const BackgroundThread&) = delete;
  BackgroundThread& operator=(const BackgroundThread&) = delete;

 private:
  std::thread thread_;
};
