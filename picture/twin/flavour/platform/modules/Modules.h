// Loading modules in the Windows twin: Windows' own loader, wrapped so that
// each load and unload is told to the window as module activity, a bare name
// is looked for in the installer's folder first and then in the current
// folder, and module files the window refused count as missing.
#pragma once

#include <windows.h>

#include <string>

HMODULE TwinLoadLibraryA(const char* name);
// Null for a null module (Windows would look in the program itself).
void* TwinGetProcAddress(HMODULE module, const char* name);
BOOL TwinFreeLibrary(HMODULE module);

// The ways call these by Windows' names: in the files that include this
// header (after windows.h, whose declarations stay as they are), those names
// are the wrappers above.
#define LoadLibraryA TwinLoadLibraryA
#define GetProcAddress TwinGetProcAddress
#define FreeLibrary TwinFreeLibrary

// The file name (without its folder) of the module at `address`, or empty.
std::string ModuleFileNameAt(const void* address);
