// The picture file as the plug-in way holds it in the Windows twin: a Win32
// file handle.
#pragma once

#include <cstdint>
#include <string>

// Open modes for FileOpen: 0 is read-only without sharing.
constexpr int fmOpenRead = 0;

// Opens `path` (a Windows path) for reading, shared with nobody: anyone who
// opens it by name meanwhile gets a sharing violation. The handle, or -1.
int FileOpen(const std::string& path, int mode);
int64_t FileSeek(int handle, int64_t offset, int origin);
void FileClose(int handle);
