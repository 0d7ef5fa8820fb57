// Name rules.
#include "platform/system/Names.h"

#include "platform/base/Ascii.h"
#include "platform/text/Text.h"

namespace names {
namespace {

// Splits UTF-8 text into characters so that '?' takes one whole character.
std::vector<std::string_view> Utf8Chars(std::string_view s) {
  std::vector<std::string_view> out;
  // Each character is a lead byte plus the continuation bytes (10xxxxxx) after it, so "é" (C3 A9)
  // becomes one two-byte view; a stray continuation byte at the start becomes a character of its
  // own.
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool SameChar(std::string_view a, std::string_view b) { return ascii::EqualsIgnoreCase(a, b); }

}  // namespace

bool IsSeparatorAt(std::string_view s, size_t i) {
  // Checking the character's length first keeps a trailing byte of a longer character from being
  // read as a separator.
  return CharLength(s, i) == 1 && (s[i] == '\\' || s[i] == '/');
}

std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  // Runs of separators and a trailing one give no empty parts, and a drive stays a component:
  // "C:\a//b\" gives "C:", "a", "b".
  for (size_t i = 0; i < path.size();) {
    size_t n = CharLength(path, i);
    if (IsSeparatorAt(path, i)) {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.append(path.substr(i, n));
    }
    i += n;
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

size_t LastNameStart(std::string_view path) {
  // A bare drive prefix counts as a folder part: "C:foo" gives 2, and "C:\dir\file" gives 7, just
  // past the second backslash.
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    if (IsSeparatorAt(path, i)) start = i + 1;
  }
  return start;
}

bool IsValidName(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    // The bytes of a two-byte character are not tested against the forbidden list.
    if (CharLength(name, i) == 2) continue;
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool HasWildcards(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    if (CharLength(name, i) == 1 && (name[i] == '*' || name[i] == '?')) return true;
  }
  return false;
}

bool MatchPattern(std::string_view pattern, std::string_view name) {
  // "*" also matches names without a dot, which "*.*" taken literally would not.
  if (pattern == "*.*") pattern = "*";
  auto p = Utf8Chars(pattern);
  auto n = Utf8Chars(name);
  // Iterative matching with one backtrack point for the last '*'.
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == "?" || SameChar(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

bool IsReservedName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Dots and blanks at the end are refused whatever the rest of the name is.
  if (name.back() == '.' || name.back() == ' ') return true;
  // A device name is the part before the first dot, blanks after it dropped.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  // Only ASCII letters are raised, so a name with other characters never equals a device name.
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace names
