// A Windows program's own icon, read from the resources of its PE file: the
// largest picture of its first icon group, as a desktop takes it (PNG).
#pragma once

#include <optional>
#include <string>

namespace pe_icon {

struct Icon {
  int size = 0;     // width and height in pixels
  std::string png;  // the bytes of a PNG file
};

// Nothing when the file is no PE image, has no icon group, or what it holds
// does not add up; every offset is checked against the file.
std::optional<Icon> Read(const std::string& hostPath);

}  // namespace pe_icon
