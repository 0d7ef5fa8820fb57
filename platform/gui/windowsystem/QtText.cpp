/*
 * Converts between active-code-page text and QString by going through UTF-8 in both directions,
 * with the Text library doing the code-page half.
 */
#include "platform/gui/windowsystem/QtText.h"

#include <QByteArray>

QString ToQString(std::string_view ansi) {
  const std::string utf8 = Utf8FromAnsi(ansi);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

AnsiString FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return AnsiFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}
