/*
 * Checks which family Qt really draws a font with, comparing it to what the named family itself
 * resolves to.
 */
#include "tests/support/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>

::testing::AssertionResult IsDrawnWith(const QFont& font, const char* family) {
  if (!QFontDatabase::hasFamily(family)) return ::testing::AssertionFailure() << family << " is not installed";
  const QString drawn = QFontInfo(font).family();
  // Comparing resolved names allows a family to resolve under a name other than the one asked for.
  const QString expected = QFontInfo(QFont(family)).family();
  if (drawn == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn with " << drawn.toStdString() << ", not with " << family << " ("
                                       << expected.toStdString() << ")";
}
