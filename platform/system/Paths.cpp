// Windows paths to host paths and back.
#include "platform/system/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/Ascii.h"
#include "platform/system/FolderNames.h"
#include "platform/system/HostFs.h"
#include "platform/system/Names.h"
#include "platform/system/Root.h"
#include "platform/system/ShortNames.h"

namespace paths {
namespace {

bool StartsWithDrive(std::string_view path) {
  char c = path.size() >= 2 ? path[0] : '\0';
  return path.size() >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// The entry of `folder` named `name`: the entry a short name stands for, else
// the entry named exactly so, else one whose name differs only in ASCII
// letter case. A short name goes first so that an entry made to look like one
// cannot take the place of the folder it stands for.
std::optional<std::string> MatchInFolder(const std::string& folder, const std::string& name) {
  if (auto longName = shortnames::FindInFolder(folder, name)) return longName;
  if (shortnames::Remembered(name)) return std::nullopt;  // given out for an entry not made yet
  struct stat st;
  if (lstat(hostfs::Join(folder, name).c_str(), &st) == 0) return name;
  return foldernames::FindIgnoringCase(folder, name);
}

// `path` made canonical as far as it exists, the rest applied lexically.
std::string Canonical(std::string path) {
  std::vector<std::string> tail;
  std::string head = std::move(path);
  std::string result = "/";
  while (true) {
    if (char* real = realpath(head.c_str(), nullptr)) {
      result = real;
      std::free(real);
      break;
    }
    size_t slash = head.find_last_of('/');
    if (slash == std::string::npos || head == "/") break;
    tail.push_back(head.substr(slash + 1));
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
    if (it->empty() || *it == ".") continue;
    if (*it == "..") {
      size_t slash = result.find_last_of('/');
      result = slash == 0 ? "/" : result.substr(0, slash);
      continue;
    }
    result = hostfs::Join(result, *it);
  }
  return result;
}

std::nullopt_t Failed(DWORD* error, DWORD code) {
  if (error != nullptr) *error = code;
  return std::nullopt;
}

// An absolute host path without links, "." or ".." in Windows form. A name
// that the code page cannot hold, or that Windows refuses, reads as its short
// name, so that the Windows path leads back to the same host path.
AnsiString WindowsFromCanonical(const std::string& path) {
  char best = 0;
  size_t bestLength = 0;
  for (const auto& [letter, root] : WinRoot::Instance().Drives()) {
    bool inside = path == root || (path.compare(0, root.size(), root) == 0 &&
                                   (root.back() == '/' || path[root.size()] == '/'));
    if (inside && (best == 0 || root.size() > bestLength)) {
      best = letter;
      bestLength = root.size();
    }
  }
  if (best == 0) return {};
  AnsiString out = std::string(1, best) + ":\\";
  const std::string_view rest = std::string_view(path).substr(bestLength);
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find('/', at);
    if (end == std::string_view::npos) end = rest.size();
    if (end > at) {
      if (out.back() != '\\') out += '\\';
      out += shortnames::WindowsName(rest.substr(at, end - at));
    }
    at = end + 1;
  }
  return out;
}

}  // namespace

std::optional<Resolved> Resolve(std::string_view winPath, DWORD* error) {
  if (winPath.empty()) return Failed(error, ERROR_INVALID_NAME);
  if (winPath.size() >= MAX_PATH) return Failed(error, ERROR_FILENAME_EXCED_RANGE);

  char drive;
  std::vector<std::string> parts;
  // Host names of the leading parts that come from the current folder, taken
  // as the kernel gives them: its Windows form may not hold them exactly (a
  // name outside the code page), so they never go through it.
  std::vector<std::string> hostParts;
  std::string_view rest = winPath;
  if (StartsWithDrive(winPath)) {
    drive = ascii::Upper(winPath[0]);
    rest = winPath.substr(2);
  } else {
    // Relative and root-relative paths start from the current folder.
    // The kernel gives the current folder without links: no need to resolve it.
    const std::string current = hostfs::CurrentFolder();
    AnsiString cwd = current.empty() ? AnsiString() : WindowsFromCanonical(current);
    if (!StartsWithDrive(cwd)) return Failed(error, ERROR_PATH_NOT_FOUND);
    drive = cwd[0];
    if (!names::IsSeparatorAt(winPath, 0)) {
      parts = names::Split(std::string_view(cwd).substr(2));
      const auto& drives = WinRoot::Instance().Drives();
      auto mapped = drives.find(drive);
      if (mapped == drives.end()) return Failed(error, ERROR_INVALID_DRIVE);
      std::string below = current.substr(std::min(current.size(), mapped->second.size()));
      for (size_t at = 0; at < below.size();) {
        size_t end = below.find('/', at);
        if (end == std::string::npos) end = below.size();
        if (end > at) hostParts.push_back(below.substr(at, end - at));
        at = end + 1;
      }
      if (hostParts.size() != parts.size()) hostParts.clear();  // cannot happen; fall back to the names
    } else if (winPath.size() >= 2 && names::IsSeparatorAt(winPath, 1)) {
      return Failed(error, ERROR_PATH_NOT_FOUND);  // no network paths
    }
  }
  for (std::string& part : names::Split(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return Failed(error, ERROR_PATH_NOT_FOUND);
      if (hostParts.size() == parts.size()) hostParts.pop_back();
      parts.pop_back();
      continue;
    }
    if (!names::IsValidName(part)) return Failed(error, ERROR_INVALID_NAME);
    parts.push_back(std::move(part));
  }

  Resolved out;
  out.windows = std::string(1, drive) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) out.windows += (i > 0 ? "\\" : "") + parts[i];
  if (out.windows.size() >= MAX_PATH) return Failed(error, ERROR_FILENAME_EXCED_RANGE);
  out.isDriveRoot = parts.empty();

  const auto& drives = WinRoot::Instance().Drives();
  auto mapped = drives.find(drive);
  if (mapped == drives.end()) return Failed(error, ERROR_INVALID_DRIVE);
  out.host = mapped->second;
  bool exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i < hostParts.size()) {
      out.host = hostfs::Join(out.host, hostParts[i]);
      continue;
    }
    std::string name = Utf8FromAnsi(parts[i]);
    if (exists) {
      auto match = MatchInFolder(out.host, name);
      exists = match.has_value();
      if (exists) name = *match;
    }
    if (!exists) {
      // A short name this process gave out for a folder that is not there.
      if (auto remembered = shortnames::Remembered(name)) name = *remembered;
    }
    out.host = hostfs::Join(out.host, name);
  }
  return out;
}

std::optional<std::string> ToHost(std::string_view winPath, DWORD* error) {
  auto resolved = Resolve(winPath, error);
  if (!resolved) return std::nullopt;
  return std::move(resolved->host);
}

AnsiString ToWindows(std::string_view hostPath) {
  std::string path(hostPath);
  if (path.empty() || path[0] != '/') {
    std::string cwd = hostfs::CurrentFolder();
    if (cwd.empty()) return {};  // the current folder was removed
    path = hostfs::Join(cwd, path);
  }
  return WindowsFromCanonical(Canonical(path));
}

}  // namespace paths
