// How the message boxes set their text: the interface font, and lines
// wrapped to a width that fits the screen.
#pragma once

#include <QFont>
#include <QString>

namespace boxtext {

// The proportional Japanese interface font the boxes use under every locale.
QFont BoxFont();

// The widest a line of box text may be on a screen `screenWidth` pixels
// wide, leaving room for the icon, the margins and the frame.
int MaxLineWidth(int screenWidth);

// `text` with line breaks inserted so that no line is wider than `maxWidth`
// in `font`. Existing line breaks are kept. A line is broken after a blank
// where it can be, else anywhere between two characters (a path without
// blanks), never inside a character. Removing the inserted breaks gives
// `text` back.
QString Wrap(const QString& text, const QFont& font, int maxWidth);

}  // namespace boxtext
