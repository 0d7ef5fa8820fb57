// What assistive technology (screen readers, magnifiers) learns about the
// controls: the toolkit describes labels, buttons and edit boxes itself; the
// form's own window, its panels and its image are described here.
#pragma once

class QObject;
class QString;
class QWidget;
class TControl;

namespace gui {

// Makes the descriptions below the toolkit's for every control made from now
// on. Called when the first control is made; later calls do nothing.
void InstallAccessibility();

// The control whose widget `object` is, or null.
TControl* ControlOf(const QObject* object);
// Marks `widget` as the widget of `control`.
void SetControlOf(QWidget* widget, TControl* control);

// A status line's caption changed: it is announced (name and text) when
// assistive technology listens. The AT-SPI test hears it.
void AnnounceCaption(QWidget* panel, const QString& before, const QString& after);

}  // namespace gui
