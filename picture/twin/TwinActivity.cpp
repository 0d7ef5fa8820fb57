// Module activity in the twin (platform/modules/Activity.h): as in the native
// host, with the module at an address found by Windows' loader.
#include <windows.h>

#include <algorithm>

#include "WinePaths.h"
#include "platform/modules/Activity.h"

namespace modules {
namespace {

ActivityWatcher watcher = nullptr;
std::vector<std::string> refused;

std::string HostPathAt(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<const char*>(address), &module)) {
    return "?";
  }
  char buffer[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return "?";
  const std::string host = twin::HostPathOf(std::string(buffer, n));
  return host.empty() ? "?" : host;
}

}  // namespace

void SetActivityWatcher(ActivityWatcher w) { watcher = w; }

void Entering(const std::string& modulePath) {
  if (watcher != nullptr) watcher(modulePath);
}

void EnteringCodeAt(const void* address) {
  if (watcher != nullptr) watcher(address != nullptr ? HostPathAt(address) : "?");
}

void Left() {
  if (watcher != nullptr) watcher(std::string());
}

void SetRefusedFiles(std::vector<std::string> hostPaths) { refused = std::move(hostPaths); }

bool IsRefused(const std::string& hostPath) {
  return std::find(refused.begin(), refused.end(), hostPath) != refused.end();
}

}  // namespace modules
