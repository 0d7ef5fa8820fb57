/*
 * Maps between host and Windows paths through Wine's kernel32 exports, looked up by name on each
 * call. WindowsPathOf passes the host path in and converts the wide result to ANSI; HostPathOf
 * widens the ANSI path first. Both return empty on a missing export, empty input or a null result.
 */
#include "WinePaths.h"

#include <windows.h>

#include <vector>

namespace twin {
namespace {

// Wine's own exports of kernel32 for the mapping between the two kinds of
// path; they return memory of the process heap.
using DosNameProc = WCHAR*(CDECL*)(const char* unixPath);
using UnixNameProc = char*(CDECL*)(const WCHAR* dosPath);

// GetProcAddress gives null when kernel32 lacks the export, which the callers turn into an empty
// path.
FARPROC WineCall(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

std::wstring Wide(const std::string& text) {
  // With length -1 the count includes the terminator, so the second call fills the whole vector.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<WCHAR> out(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  return std::wstring(out.data());
}

std::string Ansi(const WCHAR* text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> out(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  return std::string(out.data());
}

}  // namespace

std::string WindowsPathOf(const std::string& hostPath) {
  const auto call = reinterpret_cast<DosNameProc>(reinterpret_cast<void*>(WineCall("wine_get_dos_file_name")));
  if (call == nullptr || hostPath.empty()) return std::string();
  WCHAR* dos = call(hostPath.c_str());
  if (dos == nullptr) return std::string();
  std::string path = Ansi(dos);
  // The result is copied into path before Wine's heap buffer is freed.
  HeapFree(GetProcessHeap(), 0, dos);
  return path;
}

std::string HostPathOf(const std::string& windowsPath) {
  const auto call = reinterpret_cast<UnixNameProc>(reinterpret_cast<void*>(WineCall("wine_get_unix_file_name")));
  if (call == nullptr || windowsPath.empty()) return std::string();
  char* host = call(Wide(windowsPath).c_str());
  if (host == nullptr) return std::string();
  std::string path = host;
  HeapFree(GetProcessHeap(), 0, host);
  return path;
}

}  // namespace twin
