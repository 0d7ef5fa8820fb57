// The text of a freedesktop desktop entry that starts one program: the
// quoting of its command line and the escapes of its values, so that any
// path (blanks, quotes, backslashes, '$', '%', Japanese names) reaches the
// program unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop_entry {

struct Application {
  std::string name;                  // what the desktop shows (UTF-8)
  std::vector<std::string> command;  // the program and its arguments (UTF-8)
  std::string folder;                // where it starts (Path)
  std::string icon;                  // an icon name or an absolute file; empty: none
  std::string windowClass;           // StartupWMClass; empty: none
};

// One argument of the command line: quoted when it holds a character the
// command-line rules reserve, '%' doubled either way.
std::string QuoteArgument(std::string_view argument);
// A value with the escapes of string values (backslash, and a leading blank).
std::string EscapeValue(std::string_view value);

// The file's text. Nothing when a text is not UTF-8, holds a control
// character, or the command is empty: no entry could carry it faithfully.
std::optional<std::string> Text(const Application& application);

}  // namespace desktop_entry
