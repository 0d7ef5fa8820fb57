// Creating a new file whole or not at all, for files the program places
// outside the Windows-like root (a desktop launcher, its icon).
#pragma once

#include <string>
#include <string_view>

#include "platform/abi/wintypes.h"

// Creates the file `hostPath` with `bytes` and the permission bits `mode`
// (the umask applies, as for any new file). The bytes are written under a
// hidden temporary name in the same folder and then moved into place, so the
// file appears whole or not at all; an entry of that name that exists already,
// whatever it is, is left alone and the call fails with ERROR_FILE_EXISTS.
// Asks the Env first (call "WriteNewFile", the host path) and writes through
// it, so a test can refuse or break off the write. On
// failure `*error` holds the Windows error code and nothing new is left.
bool WriteNewFile(const std::string& hostPath, std::string_view bytes, unsigned mode, DWORD* error);
