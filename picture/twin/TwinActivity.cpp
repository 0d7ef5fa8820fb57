// Module activity in the twin (platform/modules/Activity.h): the module at an
// address as Windows' loader knows it.
#include <windows.h>

#include "WinePaths.h"
#include "platform/modules/Activity.h"

namespace modules {

std::string ModuleFileAt(const void* address) {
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

}  // namespace modules
