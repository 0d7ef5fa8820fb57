// The folder browser in the shell's shape: a title line above a tree that
// starts at the desktop and holds the computer with the root's drives and,
// below them, folders only; OK and キャンセル. Modal to its owner window.
#pragma once

#include <optional>

#include "platform/text/Text.h"

class QWidget;

namespace folderbrowser {

// The dialog's object name, for finding it among the windows.
extern const char kObjectName[];

// Shows the browser with `title` above the tree. The chosen folder's Windows
// path; "" for an item that has no path (the desktop, the computer);
// nothing when cancelled.
std::optional<AnsiString> Browse(QWidget* owner, const AnsiString& title);

}  // namespace folderbrowser
