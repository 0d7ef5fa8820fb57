#include "platform/gui/forms/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QVariant>
#include <QWidget>

#include "platform/gui/forms/Controls.h"
#include "platform/gui/forms/Form.h"
#include "platform/gui/windowsystem/QtText.h"

namespace gui {
namespace {

constexpr char kControlProperty[] = "corvalenControl";

// A panel: a plain container, or a status line whose caption is its name and
// its text.
class PanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PanelAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}

  QAccessible::Role role() const override { return IsStatusBar() ? QAccessible::StatusBar : QAccessible::Pane; }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && IsStatusBar() && widget()->accessibleName().isEmpty()) return Caption();
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface && IsStatusBar()) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // The caption, read only, without selection or cursor of its own.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString caption = Caption();
    if (startOffset < 0 || endOffset < startOffset || startOffset > caption.size()) return {};
    return caption.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Caption().size()); }
  // Where a character is drawn: the caption is one line, vertically centred,
  // laid out from the left inside the two bevels.
  QRect characterRect(int offset) const override {
    const QString caption = Caption();
    if (offset < 0 || offset >= caption.size()) return {};
    const QFontMetrics metrics(widget()->font());
    const int x = 2 + metrics.horizontalAdvance(caption.left(offset));
    const int y = (widget()->height() - metrics.height()) / 2;
    const QRect local(x, y, metrics.horizontalAdvance(caption.at(offset)), metrics.height());
    return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QString caption = Caption();
    for (int i = 0; i < caption.size(); ++i) {
      if (characterRect(i).contains(point)) return i;
    }
    return -1;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  // Looked up at each question: the panel may go before its widget.
  const TPanel* Panel() const { return dynamic_cast<const TPanel*>(ControlOf(widget())); }
  bool IsStatusBar() const {
    const TPanel* panel = Panel();
    return panel != nullptr && panel->StatusBar();
  }
  QString Caption() const {
    const TPanel* panel = Panel();
    return panel != nullptr ? ToQString(panel->Caption()) : QString();
  }
};

// An image control: a picture with the description it was given.
class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
 public:
  explicit ImageAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString imageDescription() const override { return widget()->accessibleDescription(); }
  QSize imageSize() const override { return widget()->size(); }
  QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

QAccessibleInterface* Describe(const QString& /*className*/, QObject* object) {
  TControl* control = ControlOf(object);
  if (control == nullptr) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (dynamic_cast<TPanel*>(control) != nullptr) return new PanelAccessible(widget);
  if (dynamic_cast<TImage*>(control) != nullptr) return new ImageAccessible(widget);
  // The form's own window: its name is the accessible name it was given, or
  // else its caption.
  if (dynamic_cast<TForm*>(control) != nullptr) return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;  // labels, buttons, edit boxes: the toolkit's own
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&Describe);
    return true;
  }();
  (void)installed;
}

TControl* ControlOf(const QObject* object) {
  if (object == nullptr) return nullptr;
  const QVariant v = object->property(kControlProperty);
  return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

void SetControlOf(QWidget* widget, TControl* control) {
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
}

void AnnounceCaption(QWidget* panel, const QString& before, const QString& after) {
  // Nobody listens: nothing to build (a copy sets a caption per file).
  if (!QAccessible::isActive()) return;
  QAccessibleEvent named(panel, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessibleTextUpdateEvent text(panel, 0, before, after);
  QAccessible::updateAccessibility(&text);
}

}  // namespace gui
