// The real Env, and which one the program calls.
#include "platform/system/Env.h"

#include <unistd.h>

#include <atomic>

namespace sys {
namespace {

Env realEnv;
// Read by a copy that goes on on a thread of its own.
std::atomic<Env*> current{&realEnv};

}  // namespace

DWORD Env::Admit(std::string_view /*call*/, std::string_view /*path*/) { return ERROR_SUCCESS; }

ssize_t Env::CopyRange(int in, int out, size_t size) { return copy_file_range(in, nullptr, out, nullptr, size, 0); }

ssize_t Env::Read(int fd, void* buffer, size_t size) { return read(fd, buffer, size); }

ssize_t Env::Write(int fd, const void* data, size_t size) { return write(fd, data, size); }

Env& CurrentEnv() { return *current.load(); }

Env& RealEnv() { return realEnv; }

void UseEnv(Env* env) { current = env != nullptr ? env : &realEnv; }

}  // namespace sys
