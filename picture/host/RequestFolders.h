// The folders a picture request runs in: the window's current folder for the
// request, and the installer's folder around the plug-ins when the request
// asks for the working-folder switch. Each host sets them its own way.
#pragma once

#include <string>

namespace picturehost {

// Makes `hostFolder` (a host path) the current folder for the request.
void EnterRequestFolder(const std::string& hostFolder);

// The installer's folder is current while the object lives; the folder that
// was current before comes back when it goes, on every way out.
class InstallerFolderCurrent {
 public:
  InstallerFolderCurrent();
  ~InstallerFolderCurrent();
  InstallerFolderCurrent(const InstallerFolderCurrent&) = delete;
  InstallerFolderCurrent& operator=(const InstallerFolderCurrent&) = delete;

 private:
  std::string remembered_;
};

}  // namespace picturehost
