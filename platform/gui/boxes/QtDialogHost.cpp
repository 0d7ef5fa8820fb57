// The real boxes: QMessageBox and our folder browser.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/gui/boxes/BoxText.h"
#include "platform/gui/boxes/Dialogs.h"
#include "platform/gui/boxes/FolderBrowser.h"
#include "platform/gui/windowsystem/QtText.h"

namespace {

// A message box that keeps itself in the middle of the screen, frame
// included. The frame is unknown until the window manager has put it around
// the shown box, and the box takes its final size while it is being shown,
// so it is centred again whenever its size or its frame changed since the
// last time; a box the user moved stays where it was put.
class CentredMessageBox : public QMessageBox {
 public:
  explicit CentredMessageBox(QWidget* parent) : QMessageBox(parent) {}

 protected:
  bool event(QEvent* event) override {
    const bool done = QMessageBox::event(event);
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Paint:
      case QEvent::WindowActivate:
        // Later, not inside the toolkit's own handling of this event.
        if (isVisible() && !queued_ && (FrameMargins() != usedMargins_ || size() != usedSize_)) {
          queued_ = true;
          QMetaObject::invokeMethod(this, [this] { Centre(); }, Qt::QueuedConnection);
        }
        break;
      default: break;
    }
    return done;
  }

 private:
  QMargins FrameMargins() const { return windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins(); }
  void Centre() {
    queued_ = false;
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    usedMargins_ = FrameMargins();
    usedSize_ = size();
    QRect frame = QRect(QPoint(0, 0), usedSize_).marginsAdded(usedMargins_);
    frame.moveCenter(screen->availableGeometry().center());
    // The box's own rectangle inside that frame: no frame arithmetic is left
    // to the toolkit, whose idea of the frame may lag behind.
    setGeometry(frame.marginsRemoved(usedMargins_));
  }
  QMargins usedMargins_;
  QSize usedSize_;
  bool queued_ = false;
};

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// A window of ours that may own a box, or null.
QWidget* OwnerWindow(void* owner) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == owner && w->isVisible()) return w;
  }
  QWidget* active = QApplication::activeWindow();
  return active;
}

class QtHost : public DialogHost {
 public:
  int ShowBox(const BoxRequest& request) override {
    CentredMessageBox box(OwnerWindow(nullptr));
    box.setFont(boxtext::BoxFont());
    box.setIcon(ToQtIcon(request.icon));
    box.setWindowTitle(ToQString(request.title));
    box.setTextFormat(Qt::PlainText);
    QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    box.setText(boxtext::Wrap(ToQString(request.text), box.font(), boxtext::MaxLineWidth(screenWidth)));
    std::vector<QPushButton*> made;
    // One role for all keeps the buttons in the order they are made.
    for (const AnsiString& caption : request.buttons) {
      made.push_back(box.addButton(ToQString(caption), QMessageBox::ActionRole));
    }
    const auto valid = [&made](int i) { return i >= 0 && static_cast<size_t>(i) < made.size(); };
    if (valid(request.defaultButton)) box.setDefaultButton(made[static_cast<size_t>(request.defaultButton)]);
    if (valid(request.escapeButton)) box.setEscapeButton(made[static_cast<size_t>(request.escapeButton)]);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < made.size() && i < request.results.size(); ++i) {
      if (made[i] == clicked) return request.results[i];
    }
    if (valid(request.escapeButton) && static_cast<size_t>(request.escapeButton) < request.results.size()) {
      return request.results[static_cast<size_t>(request.escapeButton)];
    }
    return mrCancel;
  }

  std::optional<AnsiString> BrowseForFolder(const AnsiString& title, void* owner) override {
    return folderbrowser::Browse(OwnerWindow(owner), title);
  }
};

}  // namespace

DialogHost& QtDialogHost() {
  static QtHost host;
  return host;
}
