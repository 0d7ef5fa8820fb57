// Short names: made from the host name, found again by reading the folder.
#include "platform/system/ShortNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/base/Ascii.h"
#include "platform/system/HostFs.h"
#include "platform/system/Names.h"

namespace shortnames {
namespace {

// A short name is up to six ASCII letters or digits, '~', then twelve hex digits of the 48-bit
// hash.
constexpr size_t kPrefixLength = 6;
constexpr size_t kHashDigits = 12;
constexpr size_t kMostRemembered = 4096;

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }


// FNV-1a over the host name's bytes, folded to 48 bits.
uint64_t Hash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  // The top 16 bits are folded into the low ones before masking, so they still count in the twelve
  // digits kept.
  return (h ^ (h >> 48)) & 0xFFFFFFFFFFFFull;
}

bool WritesAsItIs(std::string_view hostName, const AnsiString& ansi) {
  // A host name passes as it is only when it survives the round trip through the code page
  // unchanged, is a valid name and holds no '\'.
  if (Utf8FromAnsi(ansi) != hostName || !names::IsValidName(ansi)) return false;
  for (size_t i = 0; i < ansi.size(); i += CharLength(ansi, i)) {
    if (names::IsSeparatorAt(ansi, i)) return false;  // a '\' inside a host name
  }
  return true;
}

// Short names given out by this process, by their folded form.
class Table {
 public:
  void Remember(const AnsiString& shortName, std::string_view hostName) {
    std::lock_guard lock(mutex_);
    // When full, the whole table is emptied; earlier short names are then found only by reading
    // their folder.
    if (names_.size() >= kMostRemembered) names_.clear();
    // Keyed in upper case, so lookups ignore letter case.
    names_[ascii::Uppered(shortName)] = std::string(hostName);
  }
  std::optional<std::string> Find(std::string_view shortName) {
    std::lock_guard lock(mutex_);
    auto it = names_.find(ascii::Uppered(shortName));
    if (it == names_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> names_;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: paths may be mapped late in the exit
  return *table;
}

}  // namespace

AnsiString ShortNameOf(std::string_view hostName) {
  AnsiString out;
  for (char c : hostName) {
    // "été notes.txt" skips the non-ASCII bytes and the blank and keeps "tnotes"; a name without
    // ASCII letters or digits gives just '~' and the digits.
    if (out.size() == kPrefixLength) break;
    if (IsAsciiAlnum(c)) out += c;
  }
  out += '~';
  static const char kDigits[] = "0123456789ABCDEF";
  const uint64_t hash = Hash(hostName);
  // Most significant digit first.
  for (size_t i = kHashDigits; i-- > 0;) out += kDigits[(hash >> (4 * i)) & 0xF];
  return out;
}

AnsiString WindowsName(std::string_view hostName) {
  AnsiString ansi = AnsiFromUtf8(hostName);
  // Only names that need a short name are remembered.
  if (WritesAsItIs(hostName, ansi)) return ansi;
  AnsiString shortName = ShortNameOf(hostName);
  TheTable().Remember(shortName, hostName);
  return shortName;
}

bool LooksShort(std::string_view name) {
  const size_t tilde = name.rfind('~');
  // The last '~' must fall within the prefix length and be followed by exactly twelve characters.
  if (tilde == std::string_view::npos || tilde > kPrefixLength || name.size() - tilde - 1 != kHashDigits) {
    return false;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    if (i != tilde && !(i < tilde ? IsAsciiAlnum(name[i]) : IsHexDigit(name[i]))) return false;
  }
  return true;
}

std::optional<std::string> FindInFolder(const std::string& folder, std::string_view name) {
  if (!LooksShort(name)) return std::nullopt;
  const std::string wanted = ascii::Uppered(name);
  struct stat st;
  // The name this process gave out, when its entry is there.
  if (auto remembered = TheTable().Find(name); remembered && lstat(hostfs::Join(folder, *remembered).c_str(), &st) == 0) {
    return remembered;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  bool ambiguous = false;
  while (dirent* entry = readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    // Names that write as they are never get short names, so they cannot be what a short name
    // stands for.
    if (candidate == "." || candidate == ".." || WritesAsItIs(candidate, AnsiFromUtf8(candidate))) continue;
    if (ascii::Uppered(ShortNameOf(candidate)) != wanted) continue;
    // Two entries with the same short name give no answer at all, so neither can stand in for the
    // other.
    if (found) {
      ambiguous = true;
      break;
    }
    found = std::string(candidate);
  }
  closedir(dir);
  if (ambiguous) return std::nullopt;
  if (found) TheTable().Remember(AnsiString(name), *found);  // the next lookup needs no reading
  return found;
}

// Only the table is asked; no folder is read.
std::optional<std::string> Remembered(std::string_view name) { return TheTable().Find(name); }

}  // namespace shortnames
