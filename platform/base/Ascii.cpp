/*
 * Case mapping over whole strings, one character at a time through Lower and Upper, and an
 * equality test that ignores case.
 */
#include "platform/base/Ascii.h"

namespace ascii {

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string Uppered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Strings of different lengths never match, so the loop only compares equal lengths.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace ascii
