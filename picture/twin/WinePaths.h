// Host paths and Windows paths in the twin, as Wine maps them: through a
// drive where one covers the path, else through Wine's \\?\unix\ form, so the
// distribution may lie anywhere on the host, even where the prefix has no
// drive for it. Texts on the Windows side are in the ANSI code page.
#pragma once

#include <string>

namespace twin {

// The Windows path of a host path; empty when Wine cannot map it.
std::string WindowsPathOf(const std::string& hostPath);
// The host path of a Windows path (of an existing file: its name as the host
// spells it); empty when Wine cannot map it.
std::string HostPathOf(const std::string& windowsPath);

}  // namespace twin
