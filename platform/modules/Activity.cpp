#include "platform/modules/Activity.h"

#include <dlfcn.h>

#include <algorithm>

namespace modules {
namespace {

ActivityWatcher watcher = nullptr;
std::vector<std::string> refused;

}  // namespace

void SetActivityWatcher(ActivityWatcher w) { watcher = w; }

void Entering(const std::string& modulePath) {
  if (watcher != nullptr) watcher(modulePath);
}

void EnteringCodeAt(const void* address) {
  if (watcher == nullptr) return;
  Dl_info info{};
  const bool known = dladdr(address, &info) != 0 && info.dli_fname != nullptr;
  watcher(known ? std::string(info.dli_fname) : std::string("?"));
}

void Left() {
  if (watcher != nullptr) watcher(std::string());
}

void SetRefusedFiles(std::vector<std::string> hostPaths) { refused = std::move(hostPaths); }

bool IsRefused(const std::string& hostPath) {
  return std::find(refused.begin(), refused.end(), hostPath) != refused.end();
}

}  // namespace modules
