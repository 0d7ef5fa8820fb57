/*
 * Converts between the program's ANSI texts and QString by way of UTF-8, and turns a TColor into a
 * QColor.
 */
#include "QtText.h"

#include <QByteArray>
#include <QPalette>

#include "FormColours.h"

QString ToQString(std::string_view ansi) {
  const std::string utf8 = Utf8FromAnsi(ansi);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

AnsiString FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return AnsiFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QColor ToQColor(TColor color) {
  // A system colour is looked up in the form's palette. Any system colour other than the three
  // named ones gets the Window role, as clBtnFace does.
  if ((color & clSystemColor) != 0) {
    // The desktop colours of a form come from the form's own palette.
    const QPalette& palette = gui::FormPalette();
    switch (color) {
      case clWindow: return palette.color(QPalette::Base);
      case clWindowText: return palette.color(QPalette::WindowText);
      case clBtnText: return palette.color(QPalette::ButtonText);
      case clBtnFace:
      default: return palette.color(QPalette::Window);
    }
  }
  // A plain colour holds red in its lowest byte, then green, then blue: 0x0000FF gives QColor(255,
  // 0, 0).
  return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                static_cast<int>((color >> 16) & 0xFFu));
}
