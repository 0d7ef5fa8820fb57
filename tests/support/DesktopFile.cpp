/*
 * Reads desktop-entry text back into keys and splits an Exec value into words, by the rules stated
 * in the header, and runs external tools with their output captured. ReadDesktopEntry and
 * SplitExec are meant to be used in that order: the first removes the value escapes, and the
 * second handles quoting and "%%" on the result. Run spawns a program with standard output and
 * error joined on one pipe, reads until the pipe ends, then waits for the exit status.
 * RunDesktopFileValidate and RunInFolder both go through it.
 */
#include "tests/support/DesktopFile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

// Passed to posix_spawnp so the child inherits the test's environment.
extern char** environ;

std::optional<std::map<std::string, std::string>> ReadDesktopEntry(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  bool inGroup = false;
  bool sawGroup = false;
  std::map<std::string, std::string> keys;
  // Blank lines and lines starting with '#' are skipped. A '[' line switches groups, and only keys
  // inside [Desktop Entry] are kept. A line without '=' in any group makes the whole read fail.
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      sawGroup = sawGroup || inGroup;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    if (!inGroup) continue;
    // Blanks just before and after '=' are dropped, but blanks inside the value are kept.
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t start = equals + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    std::string value;
    for (size_t i = start; i < line.size(); ++i) {
      // A backslash at the end of a line is kept as it is. An unknown escape keeps both
      // characters, so "\\;" stays "\\;".
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char next = line[++i];
      switch (next) {
        case 's': value += ' '; break;
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case '\\': value += '\\'; break;
        default: value += '\\'; value += next;
      }
    }
    // If a key appears twice, the later value wins.
    keys[key] = value;
  }
  // Text without a [Desktop Entry] header gives nothing, even if it has keys in other groups.
  if (!sawGroup) return std::nullopt;
  return keys;
}

std::optional<std::vector<std::string>> SplitExec(const std::string& exec) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Inside quotes, a backslash before '"', '`', '$' or '\\' yields that character. Any other
    // backslash is kept literally. For example, "a\\$b" becomes a$b.
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        word += exec[++i];
      } else {
        word += c;
      }
      continue;
    }
    // A word is pushed only when inWord is set, so runs of blanks make no empty words. Quotes set
    // inWord, though, so `/bin/prog ""` gives ["/bin/prog", ""].
    if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = true;
    } else {
      word += c;
    }
  }
  // An unclosed quote makes the split fail.
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(word);
  // "%" is handled only after splitting: "%%" becomes "%", and any other use of '%', such as "%f"
  // or a trailing '%', fails the split.
  for (std::string& w : words) {
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] != '%') {
        out += w[i];
        continue;
      }
      if (i + 1 == w.size() || w[i + 1] != '%') return std::nullopt;
      out += '%';
      ++i;
    }
    w = out;
  }
  return words;
}

namespace {

ToolRun Run(const std::vector<std::string>& args, const std::string& folder) {
  ToolRun run;
  std::vector<char*> argv;
  // The arguments are copied so that data() gives the non-const char* that argv needs. The list
  // ends with nullptr.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  // If pipe fails, the default ToolRun comes back: status -1 and empty output.
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and error both go to the write end. The child then closes both original pipe
  // ends, so only fds 1 and 2 keep the pipe open.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  // An empty folder leaves the child in the current folder.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read never sees the end of the pipe.
  close(fds[1]);
  if (rc == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    // waitpid is retried when a signal interrupts it. A child ended by a signal reports status -1.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    // If the spawn fails, status stays -1 and the output names the program.
    run.output = "cannot run " + args[0];
  }
  close(fds[0]);
  return run;
}

}  // namespace

ToolRun RunDesktopFileValidate(const std::string& hostPath) { return Run({"desktop-file-validate", hostPath}, ""); }

ToolRun RunInFolder(const std::vector<std::string>& argv, const std::string& folder) { return Run(argv, folder); }
