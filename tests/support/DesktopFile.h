// Reading a freedesktop desktop entry back the way the desktop-entry rules tell a
// desktop to, and checking it with desktop-file-validate (the reference
// checker, written by nobody here).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The keys of the [Desktop Entry] group with their values unescaped (\s \n
// \t \r \\). Nothing when the text has no such group or a line is no entry.
std::optional<std::map<std::string, std::string>> ReadDesktopEntry(const std::string& text);

// An unescaped Exec value split into the program and its arguments: blanks
// separate, double quotes group, and inside quotes a backslash keeps the next
// '"', '`', '$' or '\'; then "%%" becomes '%'. Nothing when the quoting is
// broken or a field code other than "%%" appears.
std::optional<std::vector<std::string>> SplitExec(const std::string& exec);

struct ToolRun {
  int status = -1;     // the tool's exit status; -1 when it could not run
  std::string output;  // standard output and error together
};
ToolRun RunDesktopFileValidate(const std::string& hostPath);
// Runs `argv` (argv[0] a path) in `folder` and waits for it to end.
ToolRun RunInFolder(const std::vector<std::string>& argv, const std::string& folder);
