#include "platform/gui/boxes/BoxText.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "platform/gui/windowsystem/FontNames.h"

namespace boxtext {

QFont BoxFont() {
  QFont font(QString::fromStdString(FontFamilyFor("ＭＳ Ｐゴシック")));
  font.setPixelSize(12);
  return font;
}

int MaxLineWidth(int screenWidth) {
  // Message boxes keep their text on one line up to half the screen (at
  // most 500 pixels) including the icon and margins; stay inside that.
  return std::max(120, std::min(screenWidth / 2, 500) - 100);
}

namespace {

QString WrapLine(const QString& line, const QFont& font, int maxWidth) {
  if (line.isEmpty() || QFontMetrics(font).horizontalAdvance(line) <= maxWidth) return line;
  QTextLayout layout(line, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList pieces;
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
    l.setLineWidth(maxWidth);
    // A single character wider than the line still makes progress.
    if (l.textLength() == 0) l.setNumColumns(1);
    pieces << line.mid(l.textStart(), l.textLength());
  }
  layout.endLayout();
  return pieces.join('\n');
}

}  // namespace

QString Wrap(const QString& text, const QFont& font, int maxWidth) {
  QStringList lines = text.split('\n');
  for (QString& line : lines) line = WrapLine(line, font, maxWidth);
  return lines.join('\n');
}

}  // namespace boxtext
