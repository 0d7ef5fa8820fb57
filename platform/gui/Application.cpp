#include "Application.h"

#include <QApplication>
#include <QEventLoop>

#include "BundledRuntime.h"
#include "DisplayCheck.h"
#include "ErrorHandling.h"
#include "KeepPainting.h"
#include "Title.h"
#include "platform/system/CopyProgress.h"
#include "platform/system/Files.h"
#include "platform/text/DateTime.h"

// Never deleted: it lives as long as the process.
TApplication* Application = new TApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  // The date formatter's weekday names are read once, at start.
  LoadDayNames();
  // A long copy lets the window paint between its pieces.
  copyprogress::SetListener(&gui::CopyMadeProgress);
  if (QCoreApplication::instance() != nullptr) {
    bundledruntime::RegisterFonts();
    return;
  }
  // Qt's plug-ins come from the folder beside the program when it has one.
  bundledruntime::UsePlugins();
  static int argc = 1;
  static char name[] = "Setup";
  static char* argv[] = {name, nullptr};
  {
    display::ExitClearlyWithoutDisplay guard;
    bundledruntime::WaylandTitleBars titleBars;
    ownApp_ = std::make_unique<QApplication>(argc, argv);
  }
  // The message loop ends when the main form closes, not with its last window.
  QApplication::setQuitOnLastWindowClosed(false);
  // The program's own fonts join the desktop's before the first text.
  bundledruntime::RegisterFonts();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm* f = form.get();
  forms_.push_back(std::move(form));
  if (mainForm_ == nullptr) {
    mainForm_ = f;
    f->endsMessageLoop_ = [this] { Terminate(); };
  }
  f->DoCreate();
  f->CreateWindow();
}

void TApplication::Run() {
  if (mainForm_ == nullptr || mainForm_->Closed()) return;
  if (QCoreApplication::instance() == nullptr) Initialize();
  terminated_ = false;
  mainForm_->Show();
  if (terminated_ || mainForm_->Closed()) return;
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
}

void TApplication::Terminate() {
  terminated_ = true;
  if (loop_ != nullptr) loop_->exit(0);
}

void TApplication::ShowException(const Exception& e) { ShowErrorBox(e.Message()); }

void TApplication::Dispatch(const std::function<void()>& handler) { DispatchEvent(handler); }

void TApplication::DestroyForms() {
  for (const auto& form : forms_) form->DoDestroy();
  while (!forms_.empty()) forms_.pop_back();
  mainForm_ = nullptr;
  terminated_ = false;
  ownApp_.reset();
}

AnsiString TApplication::ExeName() const { return ExecutablePath(); }

AnsiString TApplication::Title() const { return TitleFromExeName(ExeName()); }
