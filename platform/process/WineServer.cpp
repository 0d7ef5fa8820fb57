#include "platform/process/WineServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The file `path` names, once in `files`.
void AddFile(const std::string& path, std::vector<std::pair<dev_t, ino_t>>& files) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
  if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

bool RunsOneOf(pid_t pid, const std::vector<std::pair<dev_t, ino_t>>& files) {
  if (files.empty() || pid <= 0) return false;
  // The file the process runs, whatever it calls itself; a zombie has none.
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &st) != 0) return false;
  return std::find(files.begin(), files.end(), std::pair<dev_t, ino_t>{st.st_dev, st.st_ino}) != files.end();
}

// The services Wine starts for a prefix, as their processes name themselves.
constexpr const char* kServices[] = {"services.exe", "explorer.exe", "winedevice.exe",
                                     "plugplay.exe", "svchost.exe",  "rpcss.exe"};

bool NamesAService(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string folder = "c:\\windows\\system32\\";
  if (name.compare(0, folder.size(), folder) != 0) return false;
  const std::string program = name.substr(folder.size());
  return std::any_of(std::begin(kServices), std::end(kServices), [&](const char* s) { return program == s; });
}

}  // namespace

WineServers WineServers::OfInstalledWine() {
  std::vector<std::string> candidates;
  std::vector<std::string> loaders;
  if (const char* named = std::getenv("WINESERVER"); named != nullptr && named[0] == '/') candidates.push_back(named);
  for (const char* program : {"wineserver", "wine"}) {
    const auto found = OnPath(program);
    if (!found) continue;
    const auto folder = RealFolder(*found);
    if (!folder) continue;
    for (const char* server : {"wineserver", "wineserver64", "wineserver32"}) candidates.push_back(*folder + "/" + server);
    for (const char* loader : {"wine", "wine64", "wine-preloader", "wine64-preloader"}) {
      loaders.push_back(*folder + "/" + loader);
    }
  }
  WineServers servers;
  for (const std::string& path : candidates) AddFile(path, servers.files_);
  for (const std::string& path : loaders) AddFile(path, servers.loaders_);
  return servers;
}

bool WineServers::Runs(pid_t pid) const { return RunsOneOf(pid, files_); }

bool WineServers::RunsService(pid_t pid) const {
  if (!RunsOneOf(pid, loaders_)) return false;
  // Wine's loader names the Windows program it runs as the process's first
  // word.
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string first;
  std::getline(cmdline, first, '\0');
  return NamesAService(first);
}

}  // namespace process
