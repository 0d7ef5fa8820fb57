// Writing the launcher and its icon beside a desktop link.
#include "platform/shell/Launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/shell/DesktopEntry.h"
#include "platform/shell/PeIcon.h"
#include "platform/system/HostFs.h"
#include "platform/system/NewFile.h"
#include "platform/system/Paths.h"
#include "platform/system/Root.h"

namespace launcher {
namespace {

enum class Kind { None, Windows, Native };

uint32_t Little32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// What kind of program the file is, from its first bytes: a PE image (an MZ
// header whose e_lfanew points at "PE\0\0"), an ELF file or a script.
Kind KindOf(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Kind::None;
  unsigned char head[64] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  Kind kind = Kind::None;
  if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
    kind = Kind::Native;
  } else if (n >= 2 && head[0] == '#' && head[1] == '!') {
    kind = Kind::Native;
  } else if (n == static_cast<ssize_t>(sizeof head) && head[0] == 'M' && head[1] == 'Z') {
    unsigned char signature[4] = {};
    const off_t at = static_cast<off_t>(Little32(head + 0x3C));
    if (::pread(fd, signature, sizeof signature, at) == 4 && signature[0] == 'P' && signature[1] == 'E' &&
        signature[2] == 0 && signature[3] == 0) {
      kind = Kind::Windows;
    }
  }
  ::close(fd);
  return kind;
}

std::string FolderOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NameOf(std::string_view path, char separator) {
  const std::size_t at = path.rfind(separator);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string DataHome() {
  const char* set = std::getenv("XDG_DATA_HOME");
  if (set != nullptr && set[0] == '/') return set;  // a relative value is to be ignored
  return hostfs::HomeFolder() + "/.local/share";
}

// The width of a PNG picture from its header, or 0 when it is no PNG.
int PngSize(std::string_view png) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (png.size() < 24 || png.substr(0, 8) != kSignature || png.substr(12, 4) != "IHDR") return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(png.data()) + 16;
  const uint32_t width = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                         static_cast<uint32_t>(p[2]) << 8 | p[3];
  return width > 0 && width <= 1024 ? static_cast<int>(width) : 0;
}

bool Exists(const std::string& hostPath) {
  struct stat st {};
  return ::lstat(hostPath.c_str(), &st) == 0;
}

// The icon `name` in the user's theme: written when it is not there yet.
// The path of the file written now goes to `written`, so a launcher that
// fails can take it back. Empty when there is no icon.
std::string PlaceIcon(std::string_view png, const std::string& name, std::string* written) {
  const int size = PngSize(png);
  if (size == 0) return {};
  const std::string folder = IconFolder(size);
  const std::string file = folder + "/" + name + ".png";
  if (Exists(file)) return name;
  if (!hostfs::MakeFolders(folder)) return {};
  DWORD error = 0;
  if (!WriteNewFile(file, png, 0644, &error)) return error == ERROR_FILE_EXISTS ? name : std::string();
  *written = file;
  return name;
}

// The name of a Windows program's own icon: ours, then its file's name
// without extension, in lower case and letters, digits and '-' only.
std::string ProgramIconName(const std::string& windowsPath) {
  std::string stem = NameOf(windowsPath, '\\');
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  std::string name = std::string(kIconName) + "-";
  for (char c : stem) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-';
  }
  return name;
}

}  // namespace

std::string IconFolder(int size) {
  return DataHome() + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
}

bool WriteBeside(const AnsiString& linkPath, const AnsiString& target, std::string_view fallbackIconPng) {
  const auto link = paths::Resolve(linkPath);
  if (!link) return false;
  std::string name = NameOf(link->host, '/');
  if (!EndsWithNoCase(name, ".lnk") || name.size() == 4) return false;
  name.resize(name.size() - 4);
  const std::string launcherPath = FolderOf(link->host) + "/" + name + ".desktop";
  if (Exists(launcherPath)) return false;  // someone's launcher: left as it is

  const auto program = paths::Resolve(target);
  if (!program) return false;
  desktop_entry::Application entry;
  entry.name = name;
  entry.folder = FolderOf(program->host);
  std::optional<pe_icon::Icon> ownIcon;
  std::string ownIconName;
  switch (KindOf(program->host)) {
    case Kind::Windows: {
      const std::string windowsPath = Utf8FromAnsi(program->windows);
      entry.command = {"env", "WINEPREFIX=" + WinRoot::Instance().HostPath(), "wine", windowsPath};
      // Wine names a program's windows after its file, in lower case.
      entry.windowClass = NameOf(windowsPath, '\\');
      for (char& c : entry.windowClass) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      ownIcon = pe_icon::Read(program->host);
      ownIconName = ProgramIconName(windowsPath);
      break;
    }
    case Kind::Native: entry.command = {program->host}; break;
    case Kind::None: return false;
  }

  std::string iconWritten;
  if (ownIcon) entry.icon = PlaceIcon(ownIcon->png, ownIconName, &iconWritten);
  if (entry.icon.empty()) entry.icon = PlaceIcon(fallbackIconPng, kIconName, &iconWritten);
  const auto text = desktop_entry::Text(entry);
  DWORD error = 0;
  // Executable: desktops start only launchers their user may execute.
  if (text && WriteNewFile(launcherPath, *text, 0777, &error)) return true;
  if (!iconWritten.empty()) ::unlink(iconWritten.c_str());
  return false;
}

}  // namespace launcher
