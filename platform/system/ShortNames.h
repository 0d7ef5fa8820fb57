// Short names for host names that a Windows path cannot hold exactly: a name
// with characters outside the active code page (a folder "josé" under CP932)
// or with characters Windows refuses in names ("a:b", "what?"). Such a name
// reads as a short ASCII name, "jos~1F0C2A9B7E44": up to six of its ASCII
// letters and digits, '~', and twelve hex digits of a hash of the host name.
// The short name depends on the host name alone, so every process (the
// picture host included) computes the same one, and the path mapper finds the
// entry it stands for by reading the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/Text.h"

namespace shortnames {

// The name that stands for the host name `hostName` in a Windows path: the
// name in the active code page when it converts back unchanged and is a valid
// Windows name, else its short name.
AnsiString WindowsName(std::string_view hostName);

// The short name of `hostName`, whether it needs one or not.
AnsiString ShortNameOf(std::string_view hostName);

// True when `name` has the form of a short name (hex digits in either case).
bool LooksShort(std::string_view name);

// The entry of the host folder `folder` that the short name `name` stands
// for. Nothing when no entry needs a short name equal to it, or when several
// do: a name that could mean two entries means neither. The entry found is
// remembered, so the name keeps standing for it in this process.
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view name);

// The host name that the short name `name` was last given to or found for in
// this process, for a path whose folders do not exist (any more).
std::optional<std::string> Remembered(std::string_view name);

}  // namespace shortnames
