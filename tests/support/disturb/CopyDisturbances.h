// What tests and benchmarks change about every file copy, through the same
// disturbing Env as the fault rules (Faults.h).
#pragma once

namespace disturb {

// Stands in for a slow medium: each piece then takes at least as long as
// reading it at `bytesPerSecond` would (0: full speed again).
void SetSlowMedium(long long bytesPerSecond);

// Called on the copying thread after each piece, before the copy goes on
// with it (null: none).
void SetPieceHook(void (*hook)());

// The bytes read into a buffer by copies (between file systems that cannot
// copy in the kernel), counted from the first call of anything here.
long long BytesThroughBuffer();

}  // namespace disturb
