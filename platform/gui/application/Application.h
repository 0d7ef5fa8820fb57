// The application object: makes the forms, runs the message loop, and shows
// the errors that escape event handlers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/gui/forms/Form.h"

class QApplication;
class QEventLoop;

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Starts the window system when nobody has yet.
  void Initialize();
  // Makes the form (its constructor builds it from its description) and
  // stores it in `reference`, fires OnCreate through the error handling (an
  // error there is shown and creation goes on), then creates its window. The
  // first form becomes the main form. An error raised by the constructor
  // passes to the caller.
  template <class T>
  void CreateForm(T*& reference) {
    reference = nullptr;
    auto form = std::make_unique<T>(this);
    reference = form.get();
    AdoptForm(std::move(form));
  }
  // Shows the main form (maximised when its WindowState says so) and
  // processes messages until it is closed. Returns at once when there is no
  // main form or it was closed before.
  void Run();
  // Asks the message loop to end once the current handler has returned.
  void Terminate();
  // The error box: the message followed by ".", the application's title, the
  // stop icon, one OK button. Shown through the dialog host.
  void ShowException(const Exception& e);
  // Runs an event handler; an error that escapes it is shown in the error box
  // (EAbort silently) and nothing propagates further.
  void Dispatch(const std::function<void()>& handler);
  // Fires OnDestroy of every form, then deletes them (the last made first).
  // When Initialize started the window system, it is ended too.
  void DestroyForms();

  // The full path of the running executable, in Windows form.
  AnsiString ExeName() const;
  // The executable's name without folder, cut at its first ".", first
  // character kept, the rest in lower case.
  AnsiString Title() const;
  TForm* MainForm() const { return mainForm_; }

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  QEventLoop* loop_ = nullptr;
  bool terminated_ = false;
  std::unique_ptr<QApplication> ownApp_;
};

// The one application object; never null.
extern TApplication* Application;

