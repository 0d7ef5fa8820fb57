// Desktop entry text: quoting, escapes and the keys of one application.
#include "platform/shell/DesktopEntry.h"

namespace desktop_entry {
namespace {

// Characters that force an argument into double quotes: blanks, both quotes, backslash and the
// shell's special characters.
bool IsReserved(char c) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  return kReserved.find(c) != std::string_view::npos;
}

// Inside double quotes only these four take a backslash before them; every other character, blank
// included, stands as it is.
bool NeedsEscapeInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// Well-formed UTF-8 without control characters.
bool IsCleanUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Every C0 control and DEL is refused, tab and newline too, so no text can end a line of the
    // entry early.
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 fall to the else branch, since they could only start an overlong
    // two-byte form.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Overlong forms, code points past U+10FFFF and surrogates fail: E0 80 80 decodes to 0, below
    // the three-byte floor 0x800.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

// Example: a%b stays unquoted and becomes a%%b; C:\Program Files holds a blank, so it becomes
// "C:\\Program Files" with each backslash doubled.
std::string QuoteArgument(std::string_view argument) {
  bool quote = argument.empty();
  for (char c : argument) quote = quote || IsReserved(c);
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && NeedsEscapeInQuotes(c)) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == ' ' && i == 0) {
      out += "\\s";  // a leading blank would be taken for space around '='
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Text(const Application& application) {
  if (application.command.empty() || application.command.front().empty()) return std::nullopt;
  std::vector<std::string_view> texts = {application.name, application.folder, application.icon,
                                         application.windowClass};
  texts.insert(texts.end(), application.command.begin(), application.command.end());
  for (std::string_view t : texts) {
    if (!IsCleanUtf8(t)) return std::nullopt;
  }
  if (application.name.empty()) return std::nullopt;

  std::string line;
  for (const std::string& argument : application.command) {
    if (!line.empty()) line += ' ';
    line += QuoteArgument(argument);
  }
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeValue(application.name) + "\n";
  // The whole quoted line is escaped once more, so a backslash in an argument appears four times
  // in the file: doubled for the quotes, then again for the string value.
  text += "Exec=" + EscapeValue(line) + "\n";
  if (!application.folder.empty()) text += "Path=" + EscapeValue(application.folder) + "\n";
  if (!application.icon.empty()) text += "Icon=" + EscapeValue(application.icon) + "\n";
  if (!application.windowClass.empty()) text += "StartupWMClass=" + EscapeValue(application.windowClass) + "\n";
  text += "Terminal=false\n";
  return text;
}

}  // namespace desktop_entry
