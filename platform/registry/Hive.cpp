#include "platform/registry/Hive.h"

#include "platform/text/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/base/Ascii.h"

namespace hive {

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

bool OnlyBlanks(std::string_view s) { return TrimLeft(s).empty(); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1 to `maxDigits` hex digits from the front of `s`.
std::optional<uint32_t> TakeHex(std::string_view& s, int maxDigits) {
  uint32_t v = 0;
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(maxDigits) && n < s.size() && HexDigit(s[n]) >= 0) {
    v = v * 16 + static_cast<uint32_t>(HexDigit(s[n]));
    ++n;
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// Collects UTF-16 units given as escapes, pairing surrogates; raw bytes pass
// through untouched.
class Utf8Sink {
 public:
  explicit Utf8Sink(std::string& out) : out_(out) {}
  void Byte(char c) {
    Flush();
    out_ += c;
  }
  void Unit(uint32_t u) {
    if (u >= 0xD800 && u <= 0xDBFF) {
      Flush();
      high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      if (high_ != 0) {
        AppendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
        high_ = 0;
      } else {
        AppendUtf8(out_, 0xFFFD);
      }
    } else {
      Flush();
      AppendUtf8(out_, u);
    }
  }
  void Flush() {
    if (high_ != 0) AppendUtf8(out_, 0xFFFD);
    high_ = 0;
  }

 private:
  std::string& out_;
  uint32_t high_ = 0;
};

char SimpleEscape(char d) {
  switch (d) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'e': return '\x1b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return d;
  }
}

}  // namespace

std::optional<std::string> Unescape(std::string_view text, char terminator, std::size_t* consumed) {
  std::string out;
  Utf8Sink sink(out);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == terminator) {
      sink.Flush();
      if (consumed != nullptr) *consumed = i + 1;
      return out;
    }
    if (c != '\\') {
      sink.Byte(c);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;
    const char d = text[i + 1];
    i += 2;
    if (d == 'x') {
      std::string_view rest = text.substr(i);
      const std::size_t before = rest.size();
      if (auto unit = TakeHex(rest, 4)) {
        sink.Unit(*unit);
        i += before - rest.size();
      } else {
        sink.Byte('x');
      }
    } else if (d >= '0' && d <= '7') {
      uint32_t v = static_cast<uint32_t>(d - '0');
      for (int n = 1; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n, ++i) {
        v = v * 8 + static_cast<uint32_t>(text[i] - '0');
      }
      sink.Unit(v);
    } else {
      sink.Byte(SimpleEscape(d));
    }
  }
  return std::nullopt;
}

std::string NormaliseKeyPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      for (std::size_t i = start; i < end; ++i) out += ascii::Lower(path[i]);
    }
    start = end + 1;
  }
  return out;
}

const Value* Key::Find(std::string_view name) const {
  auto it = values.find(ascii::Lowered(name));
  return it == values.end() ? nullptr : &it->second.second;
}

std::optional<Key> Hive::FindKey(std::string_view path) const {
  const std::string norm = NormaliseKeyPath(path);
  auto it = keys_.find(norm);
  if (it != keys_.end()) return it->second;
  if (norm.empty()) return Key{};  // the hive's root always exists
  // A key that only has sub-keys: some indexed path starts with "norm\".
  const std::string prefix = norm + '\\';
  auto below = keys_.lower_bound(prefix);
  if (below != keys_.end() && below->first.compare(0, prefix.size(), prefix) == 0) return Key{};
  return std::nullopt;
}

// Reads the hive line by line; one instance per Parse call.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Hive Run() {
    Hive hive;
    std::string_view first;
    if (!NextLine(first) || first != kHeader) return hive;
    Key* current = nullptr;
    std::string_view line;
    while (NextLine(line)) {
      line = TrimLeft(line);
      if (line.empty() || line.front() == ';' || line.front() == '#') continue;
      if (line.front() == '[') {
        current = ParseKeyLine(hive, line.substr(1));
      } else if ((line.front() == '"' || line.front() == '@') && current != nullptr) {
        ParseValueLine(*current, line);
      }
      // Anything else is a damaged line: skipped.
    }
    return hive;
  }

 private:
  // The next line without its end-of-line bytes; false at the end of the text.
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  // A key line after its '['. A damaged one leaves no current key, so the
  // values that follow it are not filed under the previous key.
  Key* ParseKeyLine(Hive& hive, std::string_view rest) {
    std::size_t used = 0;
    auto name = Unescape(rest, ']', &used);
    if (!name) return nullptr;
    // What follows ']' (a modification time) is not needed.
    return &hive.keys_[NormaliseKeyPath(*name)];
  }

  void ParseValueLine(Key& key, std::string_view line) {
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      std::size_t used = 0;
      auto quoted = Unescape(line.substr(1), '"', &used);
      if (!quoted) return;
      name = std::move(*quoted);
      line.remove_prefix(1 + used);
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') return;
    line = TrimLeft(line.substr(1));
    auto value = ParseData(line);
    if (!value) return;
    std::string index = ascii::Lowered(name);
    key.values[std::move(index)] = {std::move(name), std::move(*value)};
  }

  std::optional<Value> ParseData(std::string_view data) {
    Value v;
    if (Consume(data, "\"")) return ParseQuoted(data, REG_SZ);
    if (Consume(data, "str:\"")) return ParseQuoted(data, REG_SZ);
    if (Consume(data, "str(")) {
      auto type = TakeHex(data, 8);
      if (!type || !Consume(data, "):\"")) return std::nullopt;
      return ParseQuoted(data, *type);
    }
    if (Consume(data, "dword:")) {
      auto n = TakeHex(data, 8);
      if (!n || !OnlyBlanks(data)) return std::nullopt;
      v.type = REG_DWORD;
      for (int i = 0; i < 4; ++i) v.data += static_cast<char>((*n >> (8 * i)) & 0xFF);
      return v;
    }
    if (Consume(data, "hex:")) {
      v.type = REG_BINARY;
    } else if (Consume(data, "hex(")) {
      auto type = TakeHex(data, 8);
      if (!type || !Consume(data, "):")) return std::nullopt;
      v.type = *type;
    } else {
      return std::nullopt;
    }
    if (!ParseHexBytes(data, v.data)) return std::nullopt;
    return v;
  }

  static std::optional<Value> ParseQuoted(std::string_view rest, uint32_t type) {
    std::size_t used = 0;
    auto text = Unescape(rest, '"', &used);
    if (!text || !OnlyBlanks(rest.substr(used))) return std::nullopt;
    Value v;
    v.type = type;
    v.quoted = true;
    v.data = std::move(*text);
    return v;
  }

  // Comma-separated bytes of one or two hex digits; a '\' at the end of a line
  // continues the list on the next line.
  bool ParseHexBytes(std::string_view s, std::string& out) {
    for (;;) {
      s = TrimLeft(s);
      if (s.empty()) return true;
      if (s.front() == '\\' && OnlyBlanks(s.substr(1))) {
        if (!ContinuationLine(s)) return false;
        continue;
      }
      auto byte = TakeHex(s, 2);
      if (!byte) return false;
      out += static_cast<char>(*byte);
      s = TrimLeft(s);
      if (s.empty()) return true;
      if (s.front() == ',') {
        s.remove_prefix(1);
      } else if (s.front() != '\\') {
        return false;
      }
    }
  }

  // Takes the next line as the continuation of a hex list when it starts with
  // a hex digit. Otherwise the list is damaged and the line is left for the
  // main loop (it may be the next key or value).
  bool ContinuationLine(std::string_view& s) {
    const std::size_t saved = pos_;
    std::string_view next;
    if (!NextLine(next)) return false;
    next = TrimLeft(next);
    if (next.empty() || HexDigit(next.front()) < 0) {
      pos_ = saved;
      return false;
    }
    s = next;
    return true;
  }

  static bool Consume(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

Hive Hive::Parse(std::string_view text) { return Parser(text).Run(); }

namespace {

// A regular file opened for reading without waiting on a pipe or device; -1
// for anything else.
int OpenRegular(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class RawMatch { Equal, Below, Other, Unknown };

// Compares a key line's raw name (after its '[') with the wanted normalised
// path without decoding it, for the common case of a name whose only escapes
// are doubled separators: Equal, Below (a sub-key of it), Other, or Unknown
// when the name needs the full decoding.
RawMatch MatchRawKey(std::string_view raw, std::string_view wanted) {
  std::size_t w = 0;
  std::size_t i = 0;
  bool atStart = true;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == ']') break;
    char unit = c;
    if (c == '\\') {
      if (i + 1 >= raw.size() || raw[i + 1] != '\\') return RawMatch::Unknown;
      if (atStart || (i + 2 < raw.size() && raw[i + 2] == '\\')) return RawMatch::Unknown;  // empty component
      i += 2;
      if (i < raw.size() && raw[i] == ']') return RawMatch::Unknown;  // trailing separator
      if (w == wanted.size()) return wanted.empty() ? RawMatch::Unknown : RawMatch::Below;
      if (wanted[w] != '\\') return RawMatch::Other;
      ++w;
      continue;
    }
    atStart = false;
    if (w >= wanted.size() || ascii::Lower(unit) != wanted[w]) return RawMatch::Other;
    ++w;
    ++i;
  }
  if (i >= raw.size()) return RawMatch::Unknown;  // no closing ']'
  return w == wanted.size() ? RawMatch::Equal : RawMatch::Other;
}

// Reads the file in chunks, at most kMaxFileBytes in all, handing each
// complete line (without its '\n') to `line`; the last line may lack its
// '\n'. `keepWhole` says whether the line now being read must be kept whole;
// any other line is cut at kMaxLineBytes.
template <class LineFn, class KeepFn>
void ForEachLine(int fd, LineFn&& line, KeepFn&& keepWhole) {
  std::vector<char> chunk(256 * 1024);
  std::string pending;
  std::size_t total = 0;
  while (total < Hive::kMaxFileBytes) {
    const std::size_t want = std::min(chunk.size(), Hive::kMaxFileBytes - total);
    const ssize_t got = ::read(fd, chunk.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
    std::string_view data(chunk.data(), static_cast<std::size_t>(got));
    while (!data.empty()) {
      const std::size_t end = data.find('\n');
      if (pending.empty() && end != std::string_view::npos) {  // a whole line inside the chunk
        line(data.substr(0, std::min(end, keepWhole() ? end : Hive::kMaxLineBytes)));
        data.remove_prefix(end + 1);
        continue;
      }
      std::string_view piece = data.substr(0, end);
      if (pending.size() < Hive::kMaxLineBytes || keepWhole()) {
        const std::size_t room = keepWhole() ? piece.size() : Hive::kMaxLineBytes - pending.size();
        pending.append(piece.substr(0, std::min(room, piece.size())));
      }
      if (end == std::string_view::npos) break;
      line(std::string_view(pending));
      pending.clear();
      data.remove_prefix(end + 1);
    }
  }
  if (!pending.empty()) line(std::string_view(pending));
}

}  // namespace

Hive Hive::Load(const std::string& hostPath) {
  const int fd = OpenRegular(hostPath);
  if (fd < 0) return Hive{};
  std::string bytes;
  ForEachLine(
      fd, [&](std::string_view line) { (bytes += line) += '\n'; }, [] { return true; });
  ::close(fd);
  return Parse(bytes);
}

std::optional<Key> Hive::LoadKey(const std::string& hostPath, std::string_view path) {
  const std::string wanted = NormaliseKeyPath(path);
  const int fd = OpenRegular(hostPath);
  if (fd < 0) return Hive{}.FindKey(path);
  bool first = true;
  bool header = false;
  bool inKey = false;  // the lines now read belong to the wanted key
  bool found = false;
  bool hasSubKeys = false;
  std::string section = std::string(kHeader) + "\n";
  ForEachLine(
      fd,
      [&](std::string_view line) {
        if (first) {
          first = false;
          if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
          header = line == kHeader;
          return;
        }
        if (!header) return;
        const std::string_view trimmed = TrimLeft(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
          const RawMatch quick = MatchRawKey(trimmed.substr(1), wanted);
          if (quick != RawMatch::Unknown) {
            inKey = quick == RawMatch::Equal;
            found = found || inKey;
            hasSubKeys = hasSubKeys || quick == RawMatch::Below;
            if (inKey) (section += line) += '\n';
            return;
          }
          std::size_t used = 0;
          auto name = Unescape(trimmed.substr(1), ']', &used);
          const std::string norm = name ? NormaliseKeyPath(*name) : std::string();
          inKey = name && norm == wanted;
          found = found || inKey;
          if (name && (wanted.empty() || (norm.size() > wanted.size() && norm.compare(0, wanted.size(), wanted) == 0 &&
                                          norm[wanted.size()] == '\\'))) {
            hasSubKeys = true;
          }
          if (!inKey) return;
        }
        if (inKey) (section += line) += '\n';
      },
      [&] { return inKey; });
  ::close(fd);
  if (!header) return Hive{}.FindKey(path);
  if (found) return Parse(section).FindKey(path);
  if (hasSubKeys || wanted.empty()) return Key{};
  return std::nullopt;
}

}  // namespace hive
