// The picture file in the twin (flavour/platform/system/Files.h).
#include "platform/system/Files.h"

#include <windows.h>

// Any mode other than fmOpenRead gives -1. Share mode 0 holds the file exclusively while open; the
// handle is narrowed to int and widened back by the seek and close calls.
int FileOpen(const std::string& path, int mode) {
  if (mode != fmOpenRead) return -1;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(file));
}

// origin goes to SetFilePointerEx as its move method; the result is the new absolute position, or
// -1.
int64_t FileSeek(int handle, int64_t offset, int origin) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER at;
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)), distance, &at,
                        static_cast<DWORD>(origin))) {
    return -1;
  }
  return at.QuadPart;
}

void FileClose(int handle) { CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle))); }
