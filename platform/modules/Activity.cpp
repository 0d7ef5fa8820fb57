// Module activity and refused files, alike in every host; where a module's
// code lies is told by ActivityAddress.cpp (the Windows twin has its own).
#include "platform/modules/Activity.h"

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
  if (watcher != nullptr) watcher(address != nullptr ? ModuleFileAt(address) : std::string("?"));
}

void Left() {
  if (watcher != nullptr) watcher(std::string());
}

void SetRefusedFiles(std::vector<std::string> hostPaths) { refused = std::move(hostPaths); }

bool IsRefused(const std::string& hostPath) {
  return std::find(refused.begin(), refused.end(), hostPath) != refused.end();
}

}  // namespace modules
