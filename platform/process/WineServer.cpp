#include "platform/process/WineServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/process/ProgramSearch.h"

namespace process {
namespace {

// The program `name` as execvp finds it: the first executable file of that
// exact name along PATH.
std::optional<std::string> OnPath(const char* name) {
  for (const std::string& folder : SearchPath()) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// The folder of the file `path` finally names, after every link.
std::optional<std::string> RealFolder(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string resolved(real);
  std::free(real);
  const std::size_t slash = resolved.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return resolved.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

WineServers WineServers::OfInstalledWine() {
  std::vector<std::string> candidates;
  if (const char* named = std::getenv("WINESERVER"); named != nullptr && named[0] == '/') candidates.push_back(named);
  for (const char* program : {"wineserver", "wine"}) {
    const auto found = OnPath(program);
    if (!found) continue;
    const auto folder = RealFolder(*found);
    if (!folder) continue;
    for (const char* server : {"wineserver", "wineserver64", "wineserver32"}) candidates.push_back(*folder + "/" + server);
  }
  WineServers servers;
  for (const std::string& path : candidates) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
    if (std::find(servers.files_.begin(), servers.files_.end(), file) == servers.files_.end()) {
      servers.files_.push_back(file);
    }
  }
  return servers;
}

bool WineServers::Runs(pid_t pid) const {
  if (files_.empty() || pid <= 0) return false;
  // The file the process runs, whatever it calls itself; a zombie has none.
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &st) != 0) return false;
  return std::find(files_.begin(), files_.end(), std::pair<dev_t, ino_t>{st.st_dev, st.st_ino}) != files_.end();
}

}  // namespace process
