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

// Once the window system runs: registers every font of the run-time folder
// with Qt for this process (each file once). Returns the families newly
// registered.
std::vector<std::string> RegisterFonts();

}  // namespace bundledruntime
