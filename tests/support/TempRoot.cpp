// A temporary Windows-like root for one test.
#include "tests/support/TempRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/system/Root.h"

namespace fs = std::filesystem;

TempRoot::TempRoot() {
  char pattern[] = "/tmp/corvalen-root-XXXXXX";
  // mkdtemp replaces the Xs in `pattern` itself, which is why the path is taken from `pattern`
  // after the call.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary root");
  path_ = pattern;
  fs::create_directories(path_ + "/dosdevices");
  fs::create_directories(path_ + "/drive_c/Program Files");
  fs::create_directories(path_ + "/drive_d");
  // The drive links are relative, so C: and D: resolve inside this root wherever it was made; Z:
  // leads to the host's /.
  fs::create_directory_symlink("../drive_c", path_ + "/dosdevices/c:");
  fs::create_directory_symlink("../drive_d", path_ + "/dosdevices/d:");
  fs::create_directory_symlink("/", path_ + "/dosdevices/z:");
  // Both hives start with nothing but their header line.
  WriteSystemHive("");
  WriteUserHive("");

  // The old values are saved before anything is set, so the destructor can put back either the
  // value or its absence.
  if (const char* old = std::getenv("WINEPREFIX")) {
    hadPrefix_ = true;
    oldPrefix_ = old;
  }
  if (const char* old = std::getenv("XDG_DATA_HOME")) {
    hadDataHome_ = true;
    oldDataHome_ = old;
  }
  oldCwd_ = fs::current_path().string();
  setenv("WINEPREFIX", path_.c_str(), 1);
  // What the program places in the user's data folder (a launcher's icon)
  // stays inside the temporary root too.
  setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
  WinRoot::Reset();
}

// Returns to the saved folder first; when that fails, it goes to / instead.
TempRoot::~TempRoot() {
  if (chdir(oldCwd_.c_str()) != 0) {
    [[maybe_unused]] int ignored = chdir("/");
  }
  // Failures while removing are ignored, so the destructor never throws from here.
  std::error_code ignored;
  fs::remove_all(path_, ignored);  // links are removed, never followed
  if (hadPrefix_) {
    setenv("WINEPREFIX", oldPrefix_.c_str(), 1);
  } else {
    unsetenv("WINEPREFIX");
  }
  if (hadDataHome_) {
    setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  WinRoot::Reset();
}

std::string TempRoot::Host(const std::string& winPath) const {
  // Needs at least a drive letter and a colon; any drive other than C, D or Z throws.
  if (winPath.size() < 2 || winPath[1] != ':') throw std::invalid_argument("not a drive path: " + winPath);
  std::string base;
  switch (winPath[0]) {
    case 'C': case 'c': base = path_ + "/drive_c"; break;
    case 'D': case 'd': base = path_ + "/drive_d"; break;
    case 'Z': case 'z': base = ""; break;
    default: throw std::invalid_argument("no such drive in a temporary root: " + winPath);
  }
  std::string rest = winPath.substr(2);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  // Only one trailing separator is dropped: "C:\a\b\" gives <root>/drive_c/a/b.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // A path with no separator after the colon still gets one, so "C:a" gives <root>/drive_c/a.
  if (!rest.empty() && rest[0] != '/') rest.insert(0, "/");
  std::string out = base + rest;
  // "Z:\" leaves both the base and the rest empty, which gives the host's "/".
  return out.empty() ? "/" : out;
}

void TempRoot::WriteFile(const std::string& winPath, const std::string& contents) const {
  // The file is truncated when it exists; its folder is not made, so a missing folder makes the
  // open fail and this throws.
  std::ofstream out(Host(winPath), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + winPath);
  out << contents;
}

std::string TempRoot::ReadFile(const std::string& winPath) const {
  std::ifstream in(Host(winPath), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + winPath);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempRoot::Exists(const std::string& winPath) const {
  std::error_code ignored;
  // symlink_status does not follow a link, so a link whose target is missing still counts as
  // existing; an error counts as not existing.
  return fs::exists(fs::symlink_status(Host(winPath), ignored));
}

bool TempRoot::IsFolder(const std::string& winPath) const {
  std::error_code ignored;
  // Unlike Exists, this follows links, so a link to a folder counts as a folder.
  return fs::is_directory(Host(winPath), ignored);
}

// Makes any missing parent folders too; a failure throws from std::filesystem.
void TempRoot::MakeFolder(const std::string& winPath) const { fs::create_directories(Host(winPath)); }

void TempRoot::WriteSystemHive(const std::string& body) const {
  // The file is rewritten whole: the header line first, then `body` exactly as given.
  std::ofstream(path_ + "/system.reg", std::ios::binary | std::ios::trunc) << "WINE REGISTRY Version 2\n" << body;
}

void TempRoot::WriteUserHive(const std::string& body) const {
  std::ofstream(path_ + "/user.reg", std::ios::binary | std::ios::trunc) << "WINE REGISTRY Version 2\n" << body;
}
