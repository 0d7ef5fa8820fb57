// The folders of the twin, and the request folders of the ways on top of them.
#include "TwinFolders.h"

#include <windows.h>

#include "WinePaths.h"
#include "picture/host/RequestFolders.h"

namespace twin {
namespace {
std::string installer;
}  // namespace

void SetInstallerFolder(const std::string& windowsPath) { installer = windowsPath; }

const std::string& InstallerFolder() { return installer; }

std::string CurrentFolder() {
  char buffer[MAX_PATH * 4] = {};
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

}  // namespace twin

namespace picturehost {

void EnterRequestFolder(const std::string& hostFolder) {
  const std::string folder = twin::WindowsPathOf(hostFolder);
  if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
}

InstallerFolderCurrent::InstallerFolderCurrent() : remembered_(twin::CurrentFolder()) {
  if (!twin::InstallerFolder().empty()) SetCurrentDirectoryA(twin::InstallerFolder().c_str());
}

InstallerFolderCurrent::~InstallerFolderCurrent() {
  if (!remembered_.empty()) SetCurrentDirectoryA(remembered_.c_str());
}

}  // namespace picturehost
