// Choosing the root and reading its drive table.
#include "platform/system/Root.h"

#include <dirent.h>

#include <cstdlib>
#include <memory>

#include "platform/base/Ascii.h"
#include "platform/system/HeldFolders.h"
#include "platform/system/HostFs.h"

namespace {

// The one WinRoot, built by Instance on first use and dropped by Reset.
std::unique_ptr<WinRoot>& Slot() {
  static std::unique_ptr<WinRoot> root;
  return root;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // An unset, empty or relative value gives the fallback.
  return value != nullptr && *value == '/' ? std::string(value) : fallback;
}

std::string ChooseRoot() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') {
    std::string path = prefix;
    // A relative prefix is taken from the current folder; a missing or empty one is made fresh, a
    // filled one used as it is.
    if (path[0] != '/') path = hostfs::Join(hostfs::CurrentFolder(), path);
    if (hostfs::IsMissingOrEmpty(path)) WinRoot::CreateFresh(path);
    return path;
  }
  std::string home = hostfs::HomeFolder();
  // An existing ~/.wine is used without any change.
  if (!home.empty() && hostfs::IsFolder(home + "/.wine")) return home + "/.wine";
  std::string path = EnvOr("XDG_DATA_HOME", home + "/.local/share") + "/corvalen-setup/root";
  if (hostfs::IsMissingOrEmpty(path)) WinRoot::CreateFresh(path);
  return path;
}

}  // namespace

WinRoot& WinRoot::Instance() {
  auto& root = Slot();
  if (!root) root.reset(new WinRoot(ChooseRoot()));
  return *root;
}

void WinRoot::Reset() {
  Slot().reset();
  // Held folders belong to the old root's paths, so they are dropped with it.
  held::ForgetAll();
}

WinRoot::WinRoot(std::string hostPath) : hostPath_(std::move(hostPath)) { ReloadDrives(); }

void WinRoot::ReloadDrives() {
  // Cleared first so that a reload drops drives whose links are gone.
  drives_.clear();
  std::string devices = hostPath_ + "/dosdevices";
  if (DIR* dir = opendir(devices.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name.size() != 2 || name[1] != ':') continue;
      char letter = name[0];
      // "c:" and "C:" name the same drive; when both exist, the one read last wins.
      letter = ascii::Upper(letter);
      if (letter < 'A' || letter > 'Z') continue;
      // A dangling link, a loop or a link to something other than a folder
      // leaves the drive unmapped.
      char* real = realpath((devices + "/" + entry->d_name).c_str(), nullptr);
      if (real == nullptr) continue;
      // Stored without links, so a host path can be matched to its drive by prefix.
      if (hostfs::IsFolder(real)) drives_[letter] = real;
      std::free(real);
    }
    closedir(dir);
  }
  // Without its own Z: the root still reaches the whole host through Z:.
  drives_.try_emplace('Z', "/");
}
