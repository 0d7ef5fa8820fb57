// Which picture host runs a module: told by the module file's content, never
// by its name. An ELF object runs in the native host; a 32-bit Windows image
// in the Windows twin, when Wine is on the machine; anything else, and a
// Windows image without Wine, cannot load, as a missing module.
#pragma once

#include <string>

namespace picture {

enum class ModuleHost { None, Native, Twin };

struct HostedModule {
  ModuleHost host = ModuleHost::None;
  std::string hostPath;  // the module's file, when there is one
};

// The module file the hosts would load for `name` (a bare module name is
// looked for in the installer's folder, then in the current folder, or only
// in the installer's folder when it is current for the plug-ins), and the
// host that runs it.
HostedModule HostOfModule(const std::string& name, bool installerFolderCurrent);

// The host that runs the imaging library bound with `folderHostPath`
// current: that of the first of its seven modules found.
ModuleHost HostOfLibrary(const std::string& folderHostPath);

// Whether Wine can be started (`wine` on the PATH).
bool WineAvailable();

// The Wine prefix the twin runs in: the installation's root when Wine made
// it (Wine's stamp of a prepared prefix is there), so the modules see the
// same Windows the installed product does; else a prefix of the program's own in the user's
// cache folder, which Wine prepares on its first start there.
std::string TwinPrefix(const std::string& rootHostPath);

}  // namespace picture
