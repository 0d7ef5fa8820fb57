/*
 * Builds one fixed light palette for forms and hands the same instance out on every call.
 * MakeFormPalette fills the nine base roles through the QPalette constructor, then overrides
 * single roles and the disabled text roles. FormPalette keeps the result in a function-local
 * static, so it is made on first use and shared afterwards.
 */
#include "platform/gui/forms/FormColours.h"

namespace gui {
namespace {

QPalette MakeFormPalette() {
  const QColor face(240, 240, 240);      // button faces, panels, the window
  const QColor text(0, 0, 0);
  const QColor base(255, 255, 255);      // edit boxes
  const QColor light(255, 255, 255);
  const QColor dark(160, 160, 160);
  const QColor mid(200, 200, 200);
  // Argument order is window text, button, light, dark, mid, text, bright text, base, window;
  // Button is overridden just below, so buttons end up darker than the face.
  QPalette p(text, face, light, dark, mid, text, QColor(255, 255, 255), base, face);
  p.setColor(QPalette::Button, QColor(225, 225, 225));
  p.setColor(QPalette::Midlight, QColor(227, 227, 227));
  p.setColor(QPalette::Shadow, QColor(105, 105, 105));
  p.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
  p.setColor(QPalette::Highlight, QColor(0, 84, 166));  // white on it: 7.4:1
  p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  p.setColor(QPalette::Link, QColor(0, 0, 238));
  p.setColor(QPalette::LinkVisited, QColor(85, 26, 139));
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
  // Greyed texts stay readable too (5.2:1 on the face).
  const QColor disabled(100, 100, 100);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabled);
  }
  return p;
}

}  // namespace

const QPalette& FormPalette() {
  static const QPalette palette = MakeFormPalette();
  return palette;
}

}  // namespace gui
