// What the folder browser shows, read through the system layer: the drives
// of the root and, below a folder, its folders, with their names as the file
// system holds them (in the active code page).
#pragma once

#include <vector>

#include "platform/text/Text.h"

namespace foldertree {

struct Drive {
  char letter;       // 'A' to 'Z'
  AnsiString root;   // "C:\"
  AnsiString label;  // what the tree shows, with the letter: "ローカル ディスク (C:)"
};

// Every mapped drive letter of the root, in letter order (read again at each
// call: a drive may be mapped while the program runs).
std::vector<Drive> Drives();

// The folders directly inside the Windows folder `folder` ("C:\" or
// "C:\Program Files"), sorted without regard to ASCII case. Files, "." and
// "..", and hidden names (beginning with ".") are left out; a folder that
// cannot be read has none.
std::vector<AnsiString> Subfolders(const AnsiString& folder);

// The Windows path of `name` inside `folder`.
AnsiString Join(const AnsiString& folder, const AnsiString& name);

}  // namespace foldertree
