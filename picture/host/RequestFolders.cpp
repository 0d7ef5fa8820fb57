/*
 * Sets the request's current folder, and puts the installer's folder in place for one scope.
 */
#include "picture/host/RequestFolders.h"

#include "platform/system/Files.h"
#include "platform/system/InstallerFolder.h"

namespace picturehost {

void EnterRequestFolder(const std::string& hostFolder) { SetCurrentHostDir(hostFolder); }

// Reads the old folder before switching, so the destructor can restore it.
InstallerFolderCurrent::InstallerFolderCurrent() : remembered_(GetCurrentDir()) { SetCurrentDir(InstallerFolder()); }

InstallerFolderCurrent::~InstallerFolderCurrent() { SetCurrentDir(remembered_); }

}  // namespace picturehost
