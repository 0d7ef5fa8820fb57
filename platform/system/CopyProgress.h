// Progress of a long file copy. CopyFileA reports each piece it has written;
// the window layer listens, so that the window keeps painting while a large
// file is copied on the one GUI thread.
#pragma once

namespace copyprogress {

using Listener = void (*)();

// Sets the one listener (null: none). Called after each piece, on the thread
// that copies.
void SetListener(Listener listener);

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

}  // namespace copyprogress
