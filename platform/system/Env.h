// The calls that can be disturbed, behind one interface: the program calls
// the current Env; the real one lets every call go on and moves a copy's
// bytes with the kernel's own calls. Something else (a wrapper that fails
// the Nth call, cuts a source or raises a signal) can take its place and
// forward to the real one for everything it leaves alone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "platform/abi/wintypes.h"

namespace sys {

class Env {
 public:
  virtual ~Env() = default;

  // Asked at the start of each call that can fail, named as the call it
  // stands for ("FindFirstFileA", "FindNextFileA", "CreateDirectoryA",
  // "RemoveDirectoryA", "CopyFileA", "SetCurrentDir", "FileOpen",
  // "LoadLibraryA", "RegOpenKey", "ShellLinkSave", "spawnlp", "WriteNewFile"), with the path
  // as given (for CopyFileA the source and the target joined by a line
  // break). ERROR_SUCCESS lets the call go on; any other code makes it fail
  // with that code before it does anything.
  virtual DWORD Admit(std::string_view call, std::string_view path);

  // The pieces of one file copy, at the descriptors' own offsets, with the
  // results of copy_file_range(2), read(2) and write(2).
  virtual ssize_t CopyRange(int in, int out, size_t size);
  virtual ssize_t Read(int fd, void* buffer, size_t size);
  virtual ssize_t Write(int fd, const void* data, size_t size);
};

// The Env the program calls.
Env& CurrentEnv();
// The real one, which every other forwards to.
Env& RealEnv();
// Puts `env` in place of the current one (null: the real one again).
void UseEnv(Env* env);

}  // namespace sys
