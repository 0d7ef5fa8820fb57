// Conversions between the active code page, UTF-8 and UTF-16 through iconv.
// A character that does not convert becomes '?'.
#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/text/Iconv.h"
#include "platform/text/Text.h"

// Converts text between the active code page, UTF-8 and UTF-16 with iconv, through
// textconv::Convert. When a character fails to convert, Convert steps over it using a length
// function for the source encoding and writes a replacement in its place. The public wrappers
// choose both encodings from ActiveCodePage and give back the input bytes unchanged when iconv
// cannot open the pair. UTF-16 travels as raw bytes in a std::string and is copied straight into
// char16_t units, so the host must be little-endian to match the "UTF-16LE" name given to iconv.
static_assert(std::endian::native
 == std::endian::little, "UTF-16 text is kept little-endian");

namespace {

// Length of the character at the start of `rest` in each source encoding, used
// to step over a character that does not convert.
size_t Utf8Unit(std::string_view rest) {
  auto c = static_cast<unsigned char>(rest[0]);
  // The length comes from the lead byte: below 0xC0 (ASCII or a stray continuation byte) is 1,
  // below 0xE0 is 2, below 0xF0 is 3, else 4; for example 0xE3 gives 3.
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  for (size_t i = 1; i < n; ++i) {
    // A cut-off or broken sequence is stepped over only up to the first byte that is not a
    // continuation byte, so the next character survives; "\xE3A" gives 1.
    if (i >= rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

size_t Cp932Unit(std::string_view rest) {
  auto c = static_cast<unsigned char>(rest[0]);
  bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  // A lead byte at the very end of the text counts as one byte, so the step never runs past the
  // input.
  return lead && rest.size() >= 2 ? 2 : 1;
}

size_t Utf16Unit(std::string_view rest) {
  // A single odd byte left at the end is stepped over as it stands.
  if (rest.size() < 2) return rest.size();
  auto unit = static_cast<unsigned>(static_cast<unsigned char>(rest[0])) |
              (static_cast<unsigned>(static_cast<unsigned char>(rest[1])) << 8);
  bool high = unit >= 0xD800 && unit <= 0xDBFF;
  // A high surrogate followed by at least one more unit is taken as a pair of 4 bytes; any other
  // unit is 2 bytes.
  return high && rest.size() >= 4 ? 4 : 2;
}

std::string Iconv(const char* to, const char* from, std::string_view in, std::string_view replacement,
                  textconv::UnitFn unit) {
  // If iconv cannot open the encoding pair, the input bytes come back unconverted.
  return textconv::Convert(to, from, in, replacement, unit).value_or(std::string(in));
}

std::string_view AsBytes(std::u16string_view s) {
  return {reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t)};
}

std::u16string FromBytes(const std::string& bytes) {
  // An odd trailing byte is dropped by the division.
  std::u16string out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(char16_t));
  return out;
}

std::u16string Utf16From(CodePage page, std::string_view text) {
  // The replacement is '?' as one little-endian UTF-16 unit, two bytes long.
  if (page == CodePage::Cp932) return FromBytes(Iconv("UTF-16LE", "CP932", text, {"?\0", 2}, Cp932Unit));
  return FromBytes(Iconv("UTF-16LE", "UTF-8", text, {"?\0", 2}, Utf8Unit));
}

}  // namespace

AnsiString AnsiFromUtf8(std::string_view utf8) {
  // Under the UTF-8 page an AnsiString already holds UTF-8, so no conversion is done.
  if (ActiveCodePage() == CodePage::Utf8) return AnsiString(utf8);
  return Iconv("CP932", "UTF-8", utf8, "?", Utf8Unit);
}

std::string Utf8FromAnsi(std::string_view ansi) {
  if (ActiveCodePage() == CodePage::Utf8) return std::string(ansi);
  return Iconv("UTF-8", "CP932", ansi, "?", Cp932Unit);
}

std::u16string Utf16FromAnsi(std::string_view ansi) { return Utf16From(ActiveCodePage(), ansi); }

AnsiString AnsiFromUtf16(std::u16string_view utf16) {
  const char* to = ActiveCodePage() == CodePage::Cp932 ? "CP932" : "UTF-8";
  return Iconv(to, "UTF-16LE", AsBytes(utf16), "?", Utf16Unit);
}

int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* text, int len, char16_t* out,
                        int outUnits) {
  (void)flags;
  CodePage page;
  switch (codePage) {
    case CP_ACP:
    case 1:  // the OEM page is the ANSI page here
    case 3:  // the thread's page likewise
      page = ActiveCodePage();
      break;
    case static_cast<unsigned>(CodePage::Cp932):
      page = CodePage::Cp932;
      break;
    case static_cast<unsigned>(CodePage::Utf8):
      page = CodePage::Utf8;
      break;
    default:
      return 0;
  }
  // Unknown code pages have already returned 0; this also rejects a null text, zero or sub -1
  // lengths and negative buffer sizes.
  if (text == nullptr || len == 0 || len < -1 || outUnits < 0) return 0;
  // With -1 the terminating zero is converted too, so it is included in the returned unit count.
  size_t bytes = len == -1 ? std::strlen(text) + 1 : static_cast<size_t>(len);
  std::u16string wide = Utf16From(page, std::string_view(text, bytes));
  // With a zero buffer size this is only a size query and nothing is written.
  if (outUnits == 0) return static_cast<int>(wide.size());
  if (out == nullptr) return 0;
  // When the result does not fit, out holds an empty string and 0 is returned.
  if (wide.size() > static_cast<size_t>(outUnits)) {
    out[0] = u'\0';
    return 0;
  }
  std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
  return static_cast<int>(wide.size());
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Each range takes one more byte; for example U+00E9 gives 0xC3 0xA9 (0xC0|3, 0x80|0x29).
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace textconv {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::string_view replacement, UnitFn unit) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Four bytes per input byte plus slack covers most conversions at once; E2BIG grows the buffer
  // if not.
  std::string out(in.size() * 4 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  size_t used = 0;
  auto reserve = [&](size_t extra) {
    // Grows to double the size plus the bytes needed, so repeated growth stays rare.
    if (out.size() - used < extra) out.resize(out.size() * 2 + extra);
  };
  bool failed = false;
  while (inLeft > 0) {
    // The output pointer is rebuilt on every pass because a resize may have moved the buffer.
    char* outp = out.data() + used;
    size_t outLeft = out.size() - used;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    used = static_cast<size_t>(outp - out.data());
    // Success means iconv used up all input.
    if (r != static_cast<size_t>(-1)) break;
    // The output is full: grow it and resume where iconv stopped.
    if (errno == E2BIG) {
      reserve(64);
      continue;
    }
    if (unit == nullptr) {
      failed = true;  // no way on past a character that does not convert
      break;
    }
    // Any other error (a bad or cut-off sequence) leaves inp on the failing character, which unit
    // measures so it can be skipped.
    size_t skip = unit(std::string_view(inp, inLeft));
    inp += skip;
    inLeft -= skip;
    reserve(replacement.size());
    std::memcpy(out.data() + used, replacement.data(), replacement.size());
    used += replacement.size();
  }
  iconv_close(cd);
  if (failed) return std::nullopt;
  out.resize(used);
  return out;
}

}  // namespace textconv
