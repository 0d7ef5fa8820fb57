// Module loading in the twin (flavour/platform/modules/Modules.h).
#include <windows.h>

#include "TwinFolders.h"
#include "WinePaths.h"
#include "platform/modules/Activity.h"
#include "platform/modules/Modules.h"

// Here the names are Windows' own calls again.
#undef LoadLibraryA
#undef GetProcAddress
#undef FreeLibrary

namespace twin {
namespace {

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsBareName(const std::string& name) { return name.find_first_of("\\/:") == std::string::npos; }

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  return folder + (folder.back() == '\\' ? "" : "\\") + name;
}

// The Windows path of the module file for `name`: a bare name in the
// installer's folder, then in the current folder; any other as it stands.
std::string FindModule(const std::string& name) {
  if (!IsBareName(name)) return IsFile(name) ? name : std::string();
  for (const std::string& candidate : {Joined(InstallerFolder(), name), Joined(CurrentFolder(), name)}) {
    if (!candidate.empty() && IsFile(candidate)) return candidate;
  }
  return std::string();
}

// Wine's loader catches an exception raised in a module's DllMain, and the
// load merely fails. While a module loads, the loading thread's faults are
// noted here first, so that such a load is told from a module that declines.
volatile DWORD loadingThread = 0;
volatile LONG faulted = 0;

bool IsFault(const EXCEPTION_RECORD& record) {
  switch (record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return true;
    default:
      return (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0;
  }
}

LONG CALLBACK NoteFault(EXCEPTION_POINTERS* exception) {
  if (GetCurrentThreadId() == loadingThread && IsFault(*exception->ExceptionRecord)) InterlockedExchange(&faulted, 1);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Loads `file`; a load that failed after its module faulted ends the twin at
// once, still inside that module, as a crashing initialiser ends the native
// host: the window blames the module. A DllMain that returns FALSE (even
// after a fault it handled itself) only makes a module that cannot load.
HMODULE LoadWatchingForFaults(const std::string& file) {
  loadingThread = GetCurrentThreadId();
  InterlockedExchange(&faulted, 0);
  void* watch = AddVectoredExceptionHandler(1, NoteFault);
  HMODULE module = ::LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();
  if (watch != nullptr) RemoveVectoredExceptionHandler(watch);
  loadingThread = 0;
  if (module == nullptr && faulted != 0 && error != ERROR_DLL_INIT_FAILED) TerminateProcess(GetCurrentProcess(), 3);
  SetLastError(error);
  return module;
}

std::string HostPathOfModule(HMODULE module) {
  char buffer[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return "?";
  const std::string host = HostPathOf(std::string(buffer, n));
  return host.empty() ? "?" : host;
}

}  // namespace
}  // namespace twin

using namespace twin;

HMODULE TwinLoadLibraryA(const char* name) {
  const std::string file = name != nullptr ? FindModule(name) : std::string();
  if (file.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string host = HostPathOf(file);
  if (host.empty() || modules::IsRefused(host)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Loading runs the module's DllMain. No message box for a file that is
  // no Windows module: it simply does not load.
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  modules::Entering(host);
  HMODULE module = LoadWatchingForFaults(file);
  modules::Left();
  SetErrorMode(errorMode);
  return module;
}

void* TwinGetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<void*>(::GetProcAddress(module, name));
}

BOOL TwinFreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Unloading the last reference runs the module's DllMain once more.
  modules::Entering(HostPathOfModule(module));
  const BOOL freed = ::FreeLibrary(module);
  modules::Left();
  return freed;
}

std::string ModuleFileNameAt(const void* address) {
  HMODULE module = nullptr;
  if (address == nullptr ||
      !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<const char*>(address), &module)) {
    return std::string();
  }
  char buffer[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
  const std::string path(buffer, n < sizeof buffer ? n : 0);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
