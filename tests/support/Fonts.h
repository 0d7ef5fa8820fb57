// Whether a font is really drawn with the family a test expects, under any
// locale.
#pragma once

#include <QFont>

#include <gtest/gtest.h>

// Succeeds when `family` is installed and `font` is drawn with it. The
// drawn family's name is not compared with `family` itself: fontconfig names
// a family in the locale's language where the font has such a name
// (IPAPGothic is "IPA Pゴシック" under a Japanese locale).
::testing::AssertionResult IsDrawnWith(const QFont& font, const char* family);
