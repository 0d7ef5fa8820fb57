// Progress of a long file copy. CopyFileA reports each piece it has written;
// the window layer listens, so that the window keeps painting while a large
// file is copied during an event handler of the one GUI thread. Whether the
// window paints at a report is the listener's decision.
#pragma once

#include <functional>

namespace copyprogress {

// The most a copy moves in one piece.
constexpr long long kPieceBytes = 1LL << 20;

using Listener = void (*)();

// Sets the one listener (null: none), and forgets any slow piece seen
// before. The listener is always called on the thread that called CopyFileA:
// after each piece of a copy that runs there, and every 10 ms and once at
// the end of a copy that runs on a thread of its own.
void SetListener(Listener listener);

// What the copy tells after each piece it has written.
class Progress {
 public:
  // True: stop here, the copy goes on on a thread of its own.
  virtual bool PieceDone() = 0;

 protected:
  ~Progress() = default;
};

// Runs `copy`, which copies one file's contents of `bytes` bytes, tells the
// Progress it is given of each piece, and returns false when it stopped
// early because PieceDone told it to. It starts on this thread. Once a piece
// has been slow (a slow medium, a kernel that holds writers back), the rest
// of that file and every later file of more than one piece go on on a
// thread of their own while this thread calls the listener, so that a piece
// that stalls does not stall the window: `copy` is then called there to go
// on. Without a listener everything stays here. `copy` must not touch the
// window.
void RunReporting(long long bytes, const std::function<bool(Progress&)>& copy);

}  // namespace copyprogress
