// Ending requests (SIGTERM, SIGINT, SIGHUP) during work that must not leave a
// half-written file behind. While an InterruptScope lives, such a signal does
// not end the process at once: the handler only notes it, the file copy in
// progress stops between two chunks and removes what it wrote, and the caller
// asks Interrupted() to end its work in order. Outside a scope the signals
// keep their usual effect.
#pragma once

namespace interrupt {

class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
};

// The signal noted inside a scope, or 0.
int Interrupted();

// The exit status for a program that ends with `code`: 128 plus the signal's
// number when a noted signal ended its work, as a shell reports a process
// that the signal ended; `code` otherwise.
int ExitStatus(int code);

// Tests: forget a noted signal.
void ResetForTesting();

}  // namespace interrupt
