// The fonts that form descriptions name, and the desktop families that
// stand in for them (the run-time folder beside the program carries those).
#pragma once

#include <string>
#include <string_view>

// The desktop font family that stands in for a font named in a form
// description (UTF-8): "ＭＳ Ｐゴシック" -> "IPAPGothic", "ＭＳ Ｐ明朝" -> "IPAPMincho";
// any other name is used as it stands.
std::string FontFamilyFor(std::string_view utf8Name);
