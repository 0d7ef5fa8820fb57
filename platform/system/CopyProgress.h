// Progress of a long file copy. CopyFileA reports each piece it has written;
// the window layer listens, so that the window keeps painting while a large
// file is copied during an event handler of the one GUI thread.
#pragma once

#include <functional>

namespace copyprogress {

// The most a copy moves in one piece.
constexpr long long kPieceBytes = 1LL << 20;

using Listener = void (*)();

// Sets the one listener (null: none). It is always called on the thread that
// called CopyFileA: after each piece of a copy that runs there, and every
// 10 ms and once at the end of a copy that runs on a thread of its own.
void SetListener(Listener listener);

// Runs `copy`, which moves `bytes` bytes and calls Advance after each piece.
// A copy of more than one piece runs on a thread of its own while this thread
// calls the listener, so that a piece that stalls (a slow medium, a kernel
// that holds writers back) does not stall the window; without a listener,
// or for one piece, it runs here. `copy` must not touch the window.
void RunReporting(long long bytes, const std::function<void()>& copy);

// How a piece was copied: by the kernel from file to file, or read into a
// buffer and written from it (between file systems that cannot do the first).
enum class Way { InKernel, ThroughBuffer };

// Called by the copy after each piece of `bytes` bytes.
void Advance(long long bytes, Way way);

// The bytes copied through a buffer in this process so far (tests).
long long BytesThroughBuffer();

// Tests and benchmarks stand in for a slow medium: each copy then takes at
// least as long as reading at `bytesPerSecond` would (0: full speed again).
void SetSlowMediumForTesting(long long bytesPerSecond);

// Tests: called on the copying thread after each piece, before the listener
// hears of it (null: none).
void SetPieceHookForTesting(void (*hook)());

}  // namespace copyprogress
