// TForm: a top-level window built from a form description.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/gui/forms/Controls.h"

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

class TApplication;

// A top-level window built from a form description. Left and Top are the
// window's position on the screen; Width and Height its client size (the
// frame belongs to the window system).
class TForm : public TControl {
 public:
  explicit TForm(AnsiString name);
  ~TForm() override;

  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& text);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position);
  // False: the title bar has no buttons and no system menu.
  bool HasBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(bool any);
  // Shows the window in its WindowState (creating it first if needed).
  void Show();
  // Hides the window; for the main form also asks the application to quit:
  // the message loop ends once the current handler has returned.
  void Close();
  bool Closed() const { return closed_; }
  // The window handle, for owners of boxes (opaque).
  void* Handle();
  // True once the application created the window (OnResize runs from then on).
  bool WindowCreated() const { return windowCreated_; }

  // Every control made from the form description, by name; null when none.
  TControl* FindControl(const AnsiString& name) const;
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  // Runs OnCreate / OnResize / OnDestroy through the application's error
  // handling. DoDestroy runs OnDestroy once however often it is called; the
  // application calls it before deleting the form (the destructor does not).
  void DoCreate();
  void DoResize();
  void DoDestroy();

 protected:
  // Builds the controls from the embedded form description `resource`
  // (raises Exception when there is none, or it names an unknown class,
  // property, value, control or handler), binds each field registered with
  // BindField to the control of that name and each event named there to the
  // handler registered with BindEvent. Register fields and events first.
  void LoadFromResource(const char* resource);
  // The same from a description's text; `source` names it in error messages.
  void LoadFromText(std::string_view text, const char* source);
  template <class T>
  void BindField(const char* name, T*& field) {
    fieldBinders_[name] = [&field](TControl* c) {
      field = dynamic_cast<T*>(c);
      return field != nullptr;
    };
  }
  void BindEvent(const char* name, std::function<void()> handler) { events_[name] = std::move(handler); }

  // Window events, dispatched through the application's error handling.
  std::function<void()> OnCreate, OnResize, OnDestroy;

 private:
  friend class TApplication;
  friend class FormBuilder;
  friend class FormWindow;
  // Gives the window its caption, border icons, icon and position; OnResize
  // runs for every size the window is given from now on.
  void CreateWindow();
  std::vector<std::unique_ptr<TControl>> controls_;
  std::map<AnsiString, std::function<bool(TControl*)>> fieldBinders_;
  std::map<AnsiString, std::function<void()>> events_;
  AnsiString caption_;
  TWindowState windowState_ = wsNormal;
  TPosition position_ = poDesigned;
  bool borderIcons_ = true;
  int designLeft_ = 0;
  int designTop_ = 0;
  bool windowCreated_ = false;
  bool closed_ = false;
  // Set by the application for its main form: closing the form ends the
  // message loop.
  std::function<void()> endsMessageLoop_;
  bool destroyed_ = false;
};
