#include "platform/process/BackgroundThread.h"

#include <signal.h>

BackgroundThread::BackgroundThread(std::function<void()> body) {
  // A new thread starts with its creator's mask: block everything around
  // the start, so the thread never has a moment with signals let through.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  try {
    thread_ = std::thread(std::move(body));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

BackgroundThread::~BackgroundThread() {
  if (thread_.joinable()) thread_.join();
}
