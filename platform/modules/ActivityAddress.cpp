// The module at an address, by the dynamic loader's own account.
#include <dlfcn.h>

#include "platform/modules/Activity.h"

namespace modules {

std::string ModuleFileAt(const void* address) {
  Dl_info info{};
  const bool known = dladdr(address, &info) != 0 && info.dli_fname != nullptr;
  return known ? std::string(info.dli_fname) : std::string("?");
}

}  // namespace modules
