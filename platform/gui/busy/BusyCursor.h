// The busy cursor: while a button's handler works (the installation copies
// for many seconds and the window takes no clicks meanwhile), the pointer
// over the program's windows says so; a box or the folder browser that the
// handler opens takes input, so over it the pointer is the normal one again.
#pragma once

namespace gui {

// True while a BusyScope is open.
bool Busy();

// Shows the busy cursor from construction to destruction. Scopes may nest.
class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// The normal cursor while a box that takes input is open, inside a busy
// scope or not.
class NormalCursorScope {
 public:
  NormalCursorScope();
  ~NormalCursorScope();
  NormalCursorScope(const NormalCursorScope&) = delete;
  NormalCursorScope& operator=(const NormalCursorScope&) = delete;

 private:
  bool pushed_;
};

}  // namespace gui
