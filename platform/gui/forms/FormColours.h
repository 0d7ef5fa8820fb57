// The colours a form paints with. A form description fixes its text colours
// (black, blue) and leaves its faces to the desktop colours; on a dark
// desktop those texts would stand on a dark face. So a form keeps one light
// palette of its own, the classic desktop's, whatever the desktop uses: every
// text of the form stays legible, and the desktop colours that a description
// names (clBtnFace, clWindow, ...) are taken from it.
#pragma once

#include <QPalette>

namespace gui {

// The forms' palette, with every role of every colour group set, so that no
// colour of the desktop's palette shows through.
const QPalette& FormPalette();

}  // namespace gui
