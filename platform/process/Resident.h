// How much memory a process of ours holds, as the kernel counts it.
#pragma once

#include <sys/types.h>

#include <cstddef>

// The resident bytes of process `pid`; 0 when it cannot be read.
size_t ResidentBytesOf(pid_t pid);
