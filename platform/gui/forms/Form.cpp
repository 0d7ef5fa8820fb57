#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/gui/boxes/ErrorHandling.h"
#include "platform/gui/forms/Form.h"
#include "platform/gui/forms/FormColours.h"
#include "platform/gui/forms/Resources.h"
#include "platform/gui/forms/XpmImage.h"
#include "platform/gui/windowsystem/QtText.h"
#include "platform/gui/windowsystem/WindowSystem.h"

// A form's window: lays out its aligned children, then runs OnResize.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm* form) : QWidget(nullptr, Qt::Window), form_(form) {}
  // The form is going away: no more events reach it.
  void Detach() { form_ = nullptr; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm* form_;
};

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (form_ == nullptr) return;
  // Aligned controls take their places before the form's handler reads them.
  form_->Realign();
  if (form_->WindowCreated()) form_->DoResize();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The window system closed the window (the form itself offers no way to):
  // that ends the program like the form's Close.
  event->accept();
  if (form_ != nullptr && !form_->Closed()) form_->Close();
}

TForm::TForm(AnsiString name) : TControl(new FormWindow(this), nullptr, std::move(name)) {
  // The controls made from now on take the form's colours, not the desktop's.
  widget_->setPalette(gui::FormPalette());
}

TForm::~TForm() {
  static_cast<FormWindow*>(widget_)->Detach();
  while (!controls_.empty()) controls_.pop_back();  // children before their parents
}

int TForm::ClientWidth() const { return widget_->width(); }
int TForm::ClientHeight() const { return widget_->height(); }
void TForm::SetClientWidth(int width) { SetWidth(width); }
void TForm::SetClientHeight(int height) { SetHeight(height); }

void TForm::SetCaption(const AnsiString& text) {
  caption_ = text;
  widget_->setWindowTitle(ToQString(text));
}

namespace {

void ShowInState(QWidget* window, TWindowState state) {
  switch (state) {
    case wsMaximized:
      // Without a window manager (a bare X server, the offscreen platform)
      // the maximised state alone changes nothing: fill the work area
      // ourselves. A window manager maximises the window and keeps the
      // restored size and place for later.
      if (!windowsystem::HasWindowManager()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) window->setGeometry(screen->availableGeometry());
      }
      window->showMaximized();
      break;
    case wsMinimized: window->showMinimized(); break;
    case wsNormal: window->showNormal(); break;
  }
}

}  // namespace

void TForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (widget_->isVisible()) ShowInState(widget_, state);
}

void TForm::SetPosition(TPosition position) { position_ = position; }

namespace {

void ApplyWindowFlags(QWidget* window, bool borderIcons) {
  const bool visible = window->isVisible();
  if (borderIcons) {
    window->setWindowFlags(Qt::Window);
  } else {
    // A title bar without system menu and without any button.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The toolkit says this through the window functions only, which many
    // window managers read as "draw every button"; say it with the
    // decorations too.
    windowsystem::TitleBarWithoutButtons(window);
  }
  if (visible) window->show();
}

}  // namespace

void TForm::SetBorderIcons(bool any) {
  borderIcons_ = any;
  if (windowCreated_) ApplyWindowFlags(widget_, any);
}

void TForm::CreateWindow() {
  if (windowCreated_) return;
  ApplyWindowFlags(widget_, borderIcons_);
  widget_->setWindowTitle(ToQString(caption_));
  const QImage icon = ImageFromXpmText(FindResource("MAINICON"));
  if (!icon.isNull()) widget_->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  switch (position_) {
    case poDesigned:
      widget_->move(designLeft_, designTop_);
      break;
    case poScreenCenter:
      if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = widget_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        widget_->move(frame.topLeft());
      }
      break;
    case poDefault:
    case poDefaultPosOnly:
    case poDefaultSizeOnly:
      break;  // the window system places the window
  }
  windowCreated_ = true;
}

void TForm::Show() {
  CreateWindow();
  closed_ = false;
  ShowInState(widget_, windowState_);
  if (!borderIcons_) windowsystem::TitleBarWithoutButtons(widget_);
}

void TForm::Close() {
  closed_ = true;
  widget_->hide();
  if (endsMessageLoop_) endsMessageLoop_();
}

void* TForm::Handle() { return widget_; }

TControl* TForm::FindControl(const AnsiString& name) const {
  for (const auto& control : controls_) {
    if (control->Name() == name) return control.get();
  }
  return nullptr;
}

void TForm::DoCreate() {
  if (OnCreate) DispatchEvent(OnCreate);
}

void TForm::DoResize() {
  if (OnResize) DispatchEvent(OnResize);
}

void TForm::DoDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) DispatchEvent(OnDestroy);
}
