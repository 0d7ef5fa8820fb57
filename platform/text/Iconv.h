// Conversion of a byte text from one encoding to another through iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textconv {

// The byte length of the character at the start of a non-empty text.
using UnitFn = size_t (*)(std::string_view rest);

// Converts `in` from the encoding `from` to `to`. With `unit`, a character
// that does not convert is stepped over (`unit` gives its length) and
// `replacement` is written in its place; without, such a character fails the
// whole conversion. Nothing when iconv knows either encoding not.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::string_view replacement = {}, UnitFn unit = nullptr);

}  // namespace textconv
