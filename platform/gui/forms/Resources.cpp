#include "platform/gui/forms/Resources.h"

#include <map>
#include <string>

#include "platform/base/Ascii.h"

namespace {

std::string Key(const char* name) { return ascii::Uppered(name); }

// Made on first use: registrars of other files run during static start-up.
std::map<std::string, std::string_view>& Table() {
  static std::map<std::string, std::string_view> table;
  return table;
}

}  // namespace

void RegisterResource(const char* name, const unsigned char* data, size_t size) {
  Table()[Key(name)] = std::string_view(reinterpret_cast<const char*>(data), size);
}

std::string_view FindResource(const char* name) {
  const auto it = Table().find(Key(name));
  return it == Table().end() ? std::string_view() : it->second;
}
