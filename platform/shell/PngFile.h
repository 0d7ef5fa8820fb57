// The bytes of a PNG file for a picture of 8-bit RGBA pixels. The picture
// data is stored without compression: icons are small, and this keeps the
// platform free of a compression library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png_file {

// `rgba` holds width * height pixels, 4 bytes each, row by row from the top.
// Empty when the sizes do not match.
std::string Encode(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace png_file
