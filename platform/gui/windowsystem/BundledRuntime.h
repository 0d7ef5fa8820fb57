// The run-time folder that travels beside the program (setup-runtime/): Qt's
// plug-ins and the fonts that the form's font names stand for, so that the
// window needs neither from the desktop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bundledruntime {

// The host path of the run-time folder beside the running program, else
// beside the program that ExeName names, when there is one.
std::optional<std::string> Folder();

// Before the window system starts: Qt looks for its plug-ins in the run-time
// folder only, never in the system's or in folders named by the environment,
// whose plug-ins may belong to another Qt. Does nothing without the folder.
void UsePlugins();

// While it lives, from before the window system starts until after: Qt's
// Wayland client takes the run-time folder's buffer integration, whose
// windows stay in shared memory and get Qt's own title bar where the
// compositor draws none. Qt reads that choice from the environment; when
// this ends Qt has made it and the environment is as before, so a program
// started later inherits nothing of it. Does nothing without the plug-in.
class WaylandTitleBars {
 public:
  WaylandTitleBars();
  ~WaylandTitleBars();
  WaylandTitleBars(const WaylandTitleBars&) = delete;
  WaylandTitleBars& operator=(const WaylandTitleBars&) = delete;

 private:
  bool chosen_ = false;
  std::optional<std::string> before_;  // the variable's own value, if it had one
};

// Once the window system runs: registers every font of the run-time folder
// with Qt for this process (each file once). Returns the families newly
// registered.
std::vector<std::string> RegisterFonts();

}  // namespace bundledruntime
