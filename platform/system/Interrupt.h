// Ending requests (SIGTERM, SIGINT, SIGHUP) during work that must not leave a
// half-written file behind. While an InterruptScope lives, such a signal does
// not end the process at once: the handler only notes it, the file copy in
// progress stops between two chunks and removes what it wrote, and the caller
// asks Interrupted() to end its work in order. Outside a scope the signals
// keep their usual effect, and a signal that is ignored (started under
// nohup) stays ignored inside one too. A scope that begins with none open
// forgets a signal noted before it.
#pragma once

namespace interrupt {

class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
};

// The signal noted inside the last scope, or 0.
int Interrupted();

// True while a scope is open and a signal has been noted in it: work in
// progress stops.
bool StopRequested();

// The exit status for a program that ends with `code`: 128 plus the signal's
// number when a noted signal ended its work, as a shell reports a process
// that the signal ended; `code` otherwise.
int ExitStatus(int code);

}  // namespace interrupt
