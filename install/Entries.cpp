/*
 * Tells what stands at a path by searching for it and reading the found entry's directory
 * attribute.
 */
#include "install/Entries.h"

#include "platform/abi/wintypes.h"
#include "platform/system/Files.h"

Entry EntryAt(const char* path) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  // Any failed search, not only a missing name, counts as None.
  if (search == INVALID_HANDLE_VALUE) return Entry::None;
  const DWORD attributes = data.dwFileAttributes;
  FindClose(search);
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::Folder : Entry::File;
}
