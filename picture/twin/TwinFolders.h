// The installer's folder as the twin knows it (Windows path), where bare
// module names are looked for first.
#pragma once

#include <string>

namespace twin {

void SetInstallerFolder(const std::string& windowsPath);
const std::string& InstallerFolder();
// The current folder (Windows path).
std::string CurrentFolder();

}  // namespace twin
