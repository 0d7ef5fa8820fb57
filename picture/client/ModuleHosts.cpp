#include "picture/client/ModuleHosts.h"

#include <cstdlib>
#include <vector>

#include "picture/core/LibraryModules.h"
#include "platform/process/ProgramSearch.h"
#include "platform/system/BinaryKind.h"
#include "platform/system/Files.h"
#include "platform/system/InstallerFolder.h"
#include "platform/system/Names.h"
#include "platform/system/Paths.h"

namespace picture {
bool WineAvailable() {
  for (const std::string& folder : process::SearchPath()) {
    if (process::FindInFolder(folder, "wine")) return true;
  }
  return false;
}

HostedModule HostOfModule(const std::string& name, bool installerFolderCurrent) {
  // As the hosts' loaders look: a bare name in the installer's folder first,
  // then whatever the name says from the current folder (which, when the
  // installer's folder is current, is the same file again).
  std::vector<AnsiString> candidates;
  const bool bare = names::LastNameStart(name) == 0;
  const AnsiString installer = InstallerFolder();
  const AnsiString inInstaller = installer + (LastCharIsBackslash(installer) ? "" : "\\") + name;
  if (bare && !installer.empty()) candidates.push_back(inInstaller);
  const bool relative = name.find(':') == std::string::npos && !name.empty() && name[0] != '\\' && name[0] != '/';
  if (!installerFolderCurrent || !relative) {
    candidates.emplace_back(name);
  } else if (!bare && !installer.empty()) {
    candidates.push_back(inInstaller);
  }
  for (const AnsiString& candidate : candidates) {
    const auto resolved = paths::Resolve(candidate);
    if (!resolved || !IsRegularFileAt(resolved->host)) continue;
    switch (BinaryKindOf(resolved->host)) {
      case BinaryKind::Elf:
        return {ModuleHost::Native, resolved->host};
      case BinaryKind::WindowsI386:
        return {WineAvailable() ? ModuleHost::Twin : ModuleHost::None, resolved->host};
      case BinaryKind::Other:
        return {ModuleHost::None, resolved->host};
    }
  }
  return {};
}

ModuleHost HostOfLibrary(const std::string& folderHostPath) {
  const AnsiString folder = paths::ToWindows(folderHostPath);
  for (const char* module : kLibraryModules) {
    HostedModule hosted = HostOfModule(module, true);
    if (hosted.hostPath.empty() && !folder.empty()) {
      hosted = HostOfModule(folder + (LastCharIsBackslash(folder) ? "" : "\\") + module, false);
    }
    if (!hosted.hostPath.empty()) return hosted.host;
  }
  return ModuleHost::None;
}

std::string TwinPrefix(const std::string& rootHostPath) {
  // Wine stamps a prefix it has prepared; a root this program made holds a
  // registry of its own but no stamp.
  if (!rootHostPath.empty() && IsRegularFileAt(rootHostPath + "/.update-timestamp")) return rootHostPath;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = cache != nullptr && cache[0] == '/' ? cache
                           : home != nullptr && home[0] != '\0' ? std::string(home) + "/.cache"
                                                               : std::string("/tmp");
  return base + "/corvalen/wine";
}

}  // namespace picture
