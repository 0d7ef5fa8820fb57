/*
 * Supplies what the folder browser shows: the drive list reloaded from the root, path joining, and
 * the case-insensitively sorted subfolder names of a folder read with the Win32 find functions.
 */
#include "platform/gui/boxes/FolderTree.h"

#include <algorithm>
#include <cctype>

#include "platform/system/Files.h"
#include "platform/system/Root.h"
#include "platform/text/FixedText.h"

namespace foldertree {

std::vector<Drive> Drives() {
  WinRoot& root = WinRoot::Instance();
  // Reloaded at every call so that a drive mapped since the last call appears.
  root.ReloadDrives();
  std::vector<Drive> drives;
  for (const auto& [letter, host] : root.Drives()) {
    // Letter 'C' gives "C:", then root "C:\" and a label ending in " (C:)".
    const AnsiString name = AnsiString(1, letter) + ":";
    drives.push_back(Drive{letter, name + "\\", TX("ローカル ディスク") + " (" + name + ")"});
  }
  return drives;
}

AnsiString Join(const AnsiString& folder, const AnsiString& name) {
  // "C:\" plus "Windows" gives "C:\Windows"; "C:\Windows" plus "System" gives "C:\Windows\System".
  if (LastCharIsBackslash(folder)) return folder + name;
  return folder + "\\" + name;
}

std::vector<AnsiString> Subfolders(const AnsiString& folder) {
  std::vector<AnsiString> names;
  const AnsiString pattern = Join(folder, "*");
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  // A folder that cannot be listed yields no subfolders rather than an error.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const AnsiString name = data.cFileName;
    // A leading '.' drops ".", ".." and names starting with a dot in the same test.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || name.empty() || name[0] == '.') continue;
    names.push_back(name);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  // Compares byte by byte through tolower, so "Program Files" sorts before "system".
  std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
  return names;
}

}  // namespace foldertree
