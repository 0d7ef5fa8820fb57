// Which outside module the program is running at the moment, told to whoever
// watches (the picture host reports it to the window's process, which then
// knows which module to blame when the host dies or stops answering), and
// which module files must not be loaded again.
#pragma once

#include <string>
#include <vector>

namespace modules {

// Called with the host path of a module's file just before the program runs
// code of that module (its initialisers, one of its calls, its finalisers),
// and with an empty path once that code has returned.
using ActivityWatcher = void (*)(const std::string& modulePath);
void SetActivityWatcher(ActivityWatcher watcher);

// Marks the start and end of module code: by the module's file, or by an
// address inside the module's code (a resolved entry point).
void Entering(const std::string& modulePath);
void EnteringCodeAt(const void* address);
void Left();
// The host path of the module file whose code lies at `address`; "?" when
// no module's does. Each host finds it with its own loader.
std::string ModuleFileAt(const void* address);

// Module files (host paths) that LoadLibraryA treats as absent.
void SetRefusedFiles(std::vector<std::string> hostPaths);
bool IsRefused(const std::string& hostPath);

}  // namespace modules
