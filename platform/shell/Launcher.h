// The freedesktop launcher that goes beside a desktop link: file managers and
// desktops do not start a .lnk file, so a "<link's name>.desktop" in the same
// folder starts the link's target the way a desktop would. A Windows program
// runs through Wine in this root (the prefix it was installed into), a native
// one (ELF or script) directly.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/Text.h"

namespace launcher {

// Writes the launcher for the link file `linkPath` (a Windows path ending in
// ".lnk") that points at `target` (a Windows path). Its icon is the
// program's own, from the resources of a Windows program, else
// `fallbackIconPng` (a PNG picture); either is placed in the user's hicolor
// icon theme under $XDG_DATA_HOME, as Wine places a program's icons. Nothing is written, and false returned, when an entry
// of the launcher's name exists already, the target is no program that can be
// started, or a file cannot be written; what this call wrote is then removed.
// Files are created through WriteNewFile, so the fault seam can fail them.
bool WriteBeside(const AnsiString& linkPath, const AnsiString& target, std::string_view fallbackIconPng);

// The folder of the user's icon theme where an icon of `size` pixels goes:
// $XDG_DATA_HOME/icons/hicolor/<size>x<size>/apps.
std::string IconFolder(int size);
// The icon name the launchers use for the installer's icon; a Windows
// program's own icon is named this, '-' and its file's name ("corvan").
inline constexpr char kIconName[] = "corvalen-2.20";

}  // namespace launcher
