/*
 * Turns a program name into an executable host path. A name with a slash or backslash is converted
 * with paths::ToHost and only checked. A bare name is tried in the current folder, then in each
 * PATH folder in order, and each folder tries the exact name before any name that differs only in
 * case.
 */
#include "platform/process/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/FolderNames.h"
#include "platform/system/HostFs.h"
#include "platform/system/Paths.h"

namespace process {

namespace {

// stat follows links, and S_ISREG rules out folders, which can pass an X_OK check.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  // An empty folder means the current one; "./" keeps execv from treating the result as a bare
  // name, e.g. "./tool".
  return folder.empty() ? "./" + name : hostfs::Join(folder, name);
}

}  // namespace

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  // These would name the folder itself or its parent.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::string exact = Join(folder, name);
  if (IsExecutableFile(exact)) return exact;
  // Among the names that differ only in case, the first by byte order that is
  // a program: the choice must not hang on the order the folder lists them.
  std::optional<std::string> best;
  for (const std::string& other : foldernames::FindAllIgnoringCase(folder.empty() ? "." : folder, name)) {
    const std::string candidate = Join(folder, other);
    // With "Tool" and "TOOL" both executable, "TOOL" wins because 'O' sorts before 'o'; the folder
    // prefix is the same, so only the names decide.
    if (IsExecutableFile(candidate) && (!best || candidate < *best)) best = candidate;
  }
  return best;
}

std::vector<std::string> SplitSearchPath(const std::string& list) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  // `<=` takes the piece after the last colon, and empty pieces are skipped: "/bin::/usr/bin:"
  // gives {"/bin", "/usr/bin"}.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

std::vector<std::string> SearchPath() {
  if (const char* path = std::getenv("PATH")) return SplitSearchPath(path);
  // Without PATH, the system's default search path is used; the length confstr reports includes
  // the terminating null, which the resize below trims.
  const std::size_t n = ::confstr(_CS_PATH, nullptr, 0);
  std::string fallback(n, '\0');
  if (n > 0) ::confstr(_CS_PATH, fallback.data(), n);
  fallback.resize(fallback.find('\0'));
  return SplitSearchPath(fallback);
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos) {
    auto host = paths::ToHost(name);
    if (host && IsExecutableFile(*host)) return host;
    return std::nullopt;
  }
  if (auto here = FindInFolder("", name)) return here;
  for (const std::string& folder : SearchPath()) {
    if (auto found = FindInFolder(folder, name)) return found;
  }
  return std::nullopt;
}

}  // namespace process
