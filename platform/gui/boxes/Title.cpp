/*
 * Turns the executable's path into the title that boxes use: keep the file name, cut it at the
 * first dot, and lower-case every single-byte character after the first.
 */
#include "platform/gui/boxes/Title.h"

#include "platform/base/Ascii.h"
#include "platform/system/Files.h"

AnsiString TitleFromExeName(const AnsiString& exeName) {
  AnsiString name = ExtractFileName(exeName);
  // The first dot, not the last: "MY.APP.EXE" becomes "MY", then "My".
  const size_t dot = name.find('.');
  if (dot != AnsiString::npos) name.resize(dot);
  size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    // A lead byte and its trail byte are skipped together, so a double-byte character stays whole
    // and unchanged, even when it comes first.
    if (IsLeadByte(c) && i + 1 < name.size()) {
      i += 2;  // a double-byte character is never changed
    } else {
      if (!first) name[i] = ascii::Lower(name[i]);
      ++i;
    }
    first = false;
  }
  return name;
}

AnsiString ApplicationTitle() { return TitleFromExeName(ExecutablePath()); }
