// Folders, the current folder and the executable's path.
#include "platform/system/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "platform/system/Errors.h"
#include "platform/system/HeldFolders.h"
#include "platform/system/HostFs.h"
#include "platform/system/Names.h"
#include "platform/system/Paths.h"

// A folder made here is made new and held (HeldFolders.h): what is later
// made or written inside it lands in this very folder.
BOOL CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
  auto target = sys::Enter("CreateDirectoryA", path);
  if (!target) return CORVALEN_FALSE;
  if (target->isDriveRoot) return sys::Fail(ERROR_ALREADY_EXISTS);
  // A folder that Windows could not make, or would take for a device, is not
  // made here either: an installation in it could never be reached there.
  std::string_view text = path != nullptr ? path : "";
  while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.remove_suffix(1);
  if (names::IsReservedName(text.substr(names::LastNameStart(text)))) return sys::Fail(ERROR_INVALID_NAME);
  const DWORD error = held::CreateFolder(target->host);
  return error == ERROR_SUCCESS ? CORVALEN_TRUE : sys::Fail(error);
}

BOOL RemoveDirectoryA(const char* path) {
  auto target = sys::Enter("RemoveDirectoryA", path);
  if (!target) return CORVALEN_FALSE;
  if (target->isDriveRoot) return sys::Fail(ERROR_ACCESS_DENIED);
  const DWORD error = held::RemoveFolder(target->host);
  return error == ERROR_SUCCESS ? CORVALEN_TRUE : sys::Fail(error);
}

AnsiString GetCurrentDir() {
  std::string cwd = hostfs::CurrentFolder();
  return cwd.empty() ? AnsiString() : paths::ToWindows(cwd);
}

std::string GetCurrentHostDir() { return hostfs::CurrentFolder(); }

bool SetCurrentHostDir(const std::string& hostPath) { return !hostPath.empty() && chdir(hostPath.c_str()) == 0; }

bool SetCurrentDir(const AnsiString& path) {
  auto target = sys::Enter("SetCurrentDir", path.c_str());
  if (!target) return false;
  if (chdir(target->host.c_str()) != 0) return sys::Fail(sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
  return true;
}

namespace {
std::optional<AnsiString>& ExecutableOverride() {
  static std::optional<AnsiString> path;
  return path;
}
}  // namespace

AnsiString ExecutablePath() {
  if (ExecutableOverride()) return *ExecutableOverride();
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return paths::ToWindows(std::string_view(buffer, static_cast<size_t>(n)));
}

void SetExecutablePath(const AnsiString& winPath) {
  if (winPath.empty()) {
    ExecutableOverride().reset();
  } else {
    ExecutableOverride() = winPath;
  }
}
