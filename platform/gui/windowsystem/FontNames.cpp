#include "platform/gui/windowsystem/FontNames.h"

std::string FontFamilyFor(std::string_view utf8Name) {
  if (utf8Name == "ＭＳ Ｐゴシック") return "IPAPGothic";
  if (utf8Name == "ＭＳ Ｐ明朝") return "IPAPMincho";
  return std::string(utf8Name);
}
