/*
 * Builds hive files in Wine's text format, filled to a byte target with generated filler keys and
 * holding the wanted keys about 70 per cent of the way through, and lays out a prefix folder
 * around them. WineShapedHive writes the header, then filler until that point, then the wanted
 * keys, then filler until the target. FillerKey switches the filler to a later-sorting area once
 * the wanted keys are out, so the order of keys holds. The output depends only on the arguments,
 * so every run writes the same files.
 */
#include "bench/support/WineRoot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace benchsupport {
namespace {

// Where the filler keys stand relative to the wanted ones: Wine writes keys
// in sorted order, and "Software\\Classes" (most of a machine hive) sorts
// before "Software\\Microsoft", "System" after it.
constexpr double kWantedAt = 0.7;

void Append(std::string& out, const char* format, auto... args) {
  char line[640];
  const int n = std::snprintf(line, sizeof line, format, args...);
  out.append(line, static_cast<size_t>(n));
}

// One filler key of the kinds a machine hive is made of, in turn: a class
// with its server, a program name, an interface, a class with flags and a
// binary blob. About 195 bytes a key on average, as in Wine's own hives.
void FillerKey(std::string& out, unsigned n, bool beforeWanted) {
  const char* area = beforeWanted ? "Software\\\\Classes" : "System\\\\CurrentControlSet\\\\Services";
  // The kind cycles with n % 4: n = 6 gives an interface key. The numbers in the paths come from n
  // (n * 7919, n % 977), so key paths stay distinct and repeatable.
  switch (n % 4) {
    case 0:
      Append(out,
             "[%s\\\\CLSID\\\\{%08X-1234-5678-9ABC-%012X}\\\\InprocServer32] 1700000000\n"
             "#time=1d9a0b1c2d3e4f5\n@=\"C:\\\\windows\\\\system32\\\\module%u.dll\"\n"
             "\"ThreadingModel\"=\"Both\"\n",
             area, n, n * 7919u, n % 977);
      break;
    case 1:
      Append(out, "[%s\\\\Module%u.Object%u\\\\CLSID] 1700000000\n#time=1d9a0b1c2d3e4f5\n"
                  "@=\"{%08X-1234-5678-9ABC-%012X}\"\n\"InprocHandler32\"=\"ole32.dll\"\n",
             area, n % 977, n, n - 1, (n - 1) * 7919u);
      break;
    case 2:
      Append(out,
             "[%s\\\\Interface\\\\{%08X-0000-0000-C000-%012X}\\\\ProxyStubClsid32] 1700000000\n"
             "#time=1d9a0b1c2d3e4f5\n@=\"{00020424-0000-0000-C000-000000000046}\"\n\"NumMethods\"=\"12\"\n",
             area, n, n * 104729u);
      break;
    default:
      Append(out,
             "[%s\\\\CLSID\\\\{%08X-1234-5678-9ABC-%012X}] 1700000000\n#time=1d9a0b1c2d3e4f5\n"
             "@=\"Object %u\"\n\"Flags\"=dword:%08x\n"
             "\"Data\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
             "  17,18,19,1a,1b,1c,1d,1e,1f,20\n",
             area, n, n * 7919u, n, n);
      break;
  }
}

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  // A failure to write ends the bench with 1.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

}  // namespace

std::string WineShapedHive(const char* root, size_t bytes, const std::vector<HiveKey>& wanted, size_t* keys) {
  std::string out = std::string("WINE REGISTRY Version 2\n;; All keys relative to \\\\") + root +
                    "\n\n#arch=win64\n\n";
  out.reserve(bytes + 1024);
  *keys = 0;
  bool wantedWritten = false;
  // The loop also runs while the wanted keys are not yet written, so they appear even when `bytes`
  // is tiny. In that case the first pass writes them and the size check then stops the loop.
  for (unsigned n = 0; out.size() < bytes || !wantedWritten; ++n) {
    // Checked before each filler key. For 1700 KiB (1,740,800 bytes), the wanted keys go in at the
    // first filler boundary at or past 1,218,560 bytes.
    if (!wantedWritten && static_cast<double>(out.size()) >= kWantedAt * static_cast<double>(bytes)) {
      for (const HiveKey& key : wanted) {
        out += "[" + key.path + "] 1700000000\n#time=1d9a0b1c2d3e4f5\n";
        for (const std::string& value : key.values) out += value + "\n";
        ++*keys;
      }
      wantedWritten = true;
    }
    if (out.size() >= bytes) break;
    // The last filler key can carry the hive past `bytes` by less than one key.
    FillerKey(out, n, !wantedWritten);
    ++*keys;
  }
  return out;
}

HiveKey ProgramFilesKey() {
  // Values are written as hive lines, with doubled backslashes and quotes, which is the form
  // HiveValue in startup_children.cpp parses.
  return {"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion",
          {"\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"",
           "\"ProgramFilesDir\"=\"C:\\\\Program Files\"", "\"SystemRoot\"=\"C:\\\\windows\""}};
}

HiveKey ShellFoldersKey() {
  return {"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders",
          {"\"AppData\"=\"C:\\\\users\\\\bench\\\\AppData\\\\Roaming\"",
           "\"Desktop\"=\"C:\\\\users\\\\bench\\\\Desktop\"",
           "\"Personal\"=\"C:\\\\users\\\\bench\\\\Documents\""}};
}

RootFacts MakeWineShapedRoot(const std::string& folder) {
  const fs::path root = folder;
  fs::create_directories(root / "dosdevices");
  fs::create_directories(root / "drive_c" / "Program Files");
  fs::create_directories(root / "drive_c" / "users" / "bench" / "Desktop");
  // c: is relative to dosdevices, and z: points to the filesystem root. Creating a link throws if
  // it already exists, which is why the folder must be new.
  fs::create_directory_symlink("../drive_c", root / "dosdevices" / "c:");
  fs::create_directory_symlink("/", root / "dosdevices" / "z:");

  RootFacts facts;
  // Only the machine hive's key count is reported; the user hive's count is discarded.
  const std::string system = WineShapedHive("Machine", 1700u * 1024, {ProgramFilesKey()}, &facts.systemKeys);
  facts.systemBytes = system.size();
  WriteFile(root / "system.reg", system);
  size_t userKeys = 0;
  WriteFile(root / "user.reg", WineShapedHive("User", 100u * 1024, {ShellFoldersKey()}, &userKeys));
  // userdef.reg gets the header alone, with no keys.
  WriteFile(root / "userdef.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\.Default\n\n#arch=win64\n");
  return facts;
}

}  // namespace benchsupport
