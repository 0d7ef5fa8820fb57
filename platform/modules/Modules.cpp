// Modules are ELF shared objects whatever their extension, opened with dlopen.
#include "platform/modules/Modules.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "platform/modules/Activity.h"
#include "platform/system/Env.h"
#include "platform/system/Files.h"
#include "platform/system/InstallerFolder.h"
#include "platform/system/Names.h"
#include "platform/system/Paths.h"

namespace {

bool IsFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host file for `name`: a bare name in the executable's folder, then in
// the current folder; a name with a folder as that path.
std::optional<std::string> FindModule(std::string_view name) {
  std::vector<AnsiString> candidates;
  if (names::LastNameStart(name) == 0) {
    AnsiString exeFolder = InstallerFolder();
    if (!exeFolder.empty()) {
      candidates.push_back(exeFolder + (LastCharIsBackslash(exeFolder) ? "" : "\\") + AnsiString(name));
    }
  }
  candidates.emplace_back(name);
  for (const AnsiString& candidate : candidates) {
    auto resolved = paths::Resolve(candidate);
    if (resolved && IsFile(resolved->host)) return resolved->host;
  }
  return std::nullopt;
}

// Returns once no other thread holds the dynamic loader's lock. A module's
// thread that keeps it (one that loads a helper whose initialiser never
// returns) stops this thread here, before the next module is named to the
// watcher, so that the blame stays with the module that ran last.
void WaitForLoader() {
  Dl_info info;
  dladdr(reinterpret_cast<const void*>(&WaitForLoader), &info);
}

}  // namespace

HMODULE LoadLibraryA(const char* name) {
  std::string_view text = name != nullptr ? name : "";
  if (const DWORD refused = sys::CurrentEnv().Admit("LoadLibraryA", text)) {
    SetLastError(refused);
    return nullptr;
  }
  auto file = text.empty() ? std::nullopt : FindModule(text);
  if (!file) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The same file always maps to the same module: a path without links.
  char real[PATH_MAX];
  const std::string path = realpath(file->c_str(), real) != nullptr ? std::string(real) : *file;
  if (modules::IsRefused(path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Loading runs the module's initialisers.
  WaitForLoader();
  modules::Entering(path);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  modules::Left();
  if (module == nullptr) SetLastError(ERROR_BAD_EXE_FORMAT);
  return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Export ordinals (small integers in place of a name) are not supported.
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* address = dlsym(module, name);
  // dlsym also searches the module's dependencies; only its own exports count.
  link_map* own = nullptr;
  link_map* owner = nullptr;
  Dl_info info;
  if (address != nullptr &&
      (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 ||
       dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 || owner != own)) {
    address = nullptr;
  }
  if (address == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return address;
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CORVALEN_FALSE;
  }
  // Unloading the last reference runs the module's finalisers.
  link_map* map = nullptr;
  const bool named = dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr;
  WaitForLoader();
  modules::Entering(named ? std::string(map->l_name) : std::string("?"));
  const bool closed = dlclose(module) == 0;
  modules::Left();
  return closed ? CORVALEN_TRUE : CORVALEN_FALSE;
}

std::string ModuleFileNameAt(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::string();
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
