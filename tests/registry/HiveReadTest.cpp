// Reading one key from a hive file: the same answer as parsing the whole
// file, special files refused without waiting, and a fresh root's values
// reading back whatever the folder names hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/system/Root.h"
#include "tests/support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Describe(const std::optional<hive::Key>& key) {
  if (!key) return "<none>";
  std::string out = "key";
  for (const auto& [index, entry] : key->values) {
    out += "|" + entry.first + "=" + std::to_string(entry.second.type) + ":" + entry.second.data;
  }
  return out;
}

TEST(HiveReadTest, OneKeyReadsAsTheWholeFileDoes) {
  const std::string text =
      "WINE REGISTRY Version 2\r\n"
      ";; comment\n"
      "#arch=win32\n"
      "[Software\\\\A] 1\n"
      "\"One\"=\"1\"\n"
      "\"Blob\"=hex:01,02,\\\n"
      "  03\n"
      "[Software\\\\A\\\\Deep\\\\Er] 2\n"
      "\"X\"=dword:00000002\n"
      "[Software\\\\B\n"
      "\"Lost\"=\"after a damaged key line\"\n"
      "[software\\\\a] 3\n"
      "\"Two\"=str(2):\"%x%\"\r\n"
      "[Other] 4\n"
      "@=\"default\"\n";
  const std::string path = ::testing::TempDir() + "/hive-read.reg";
  std::ofstream(path, std::ios::binary) << text;
  const hive::Hive whole = hive::Hive::Parse(text);
  for (const char* key : {"Software\\A", "SOFTWARE\\a\\", "Software", "Software\\A\\Deep", "Software\\A\\Deep\\Er",
                          "Software\\B", "Other", "Missing", "", "Software\\A\\De"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Describe(hive::Hive::LoadKey(path, key)), Describe(whole.FindKey(key)));
  }
  std::ofstream(path, std::ios::binary) << "not a hive\n[Software\\\\A]\n\"One\"=\"1\"\n";
  EXPECT_EQ(Describe(hive::Hive::LoadKey(path, "Software\\A")), "<none>");
  fs::remove(path);
}

// A line outside the key that is longer than the line cap is skipped whole;
// the key's own long values are kept.
TEST(HiveReadTest, LongLinesOutsideTheKeyAreSkipped) {
  const std::string big(hive::Hive::kMaxLineBytes + 10, 'x');
  const std::string path = ::testing::TempDir() + "/hive-long.reg";
  std::ofstream(path, std::ios::binary) << "WINE REGISTRY Version 2\n[Other]\n\"Big\"=\"" << big
                                        << "\"\n[Wanted]\n\"Big\"=\"" << big << "\"\n\"Small\"=\"s\"\n";
  auto key = hive::Hive::LoadKey(path, "Wanted");
  ASSERT_TRUE(key.has_value());
  ASSERT_NE(key->Find("Big"), nullptr);
  EXPECT_EQ(key->Find("Big")->data, big);
  EXPECT_EQ(key->Find("Small")->data, "s");
  fs::remove(path);
}

class SpecialHiveTest : public ::testing::Test {
 protected:
  TempRoot root_;
};

// A hive that is a named pipe (nobody writing it) or a folder counts as a
// missing file: the key is not found, and the open does not wait.
TEST_F(SpecialHiveTest, PipesAndFoldersAsHivesAreMissingFiles) {
  for (const char* name : {"/system.reg", "/user.reg"}) {
    SCOPED_TRACE(name);
    const std::string hivePath = root_.Path() + name;
    fs::remove(hivePath);
    ASSERT_EQ(mkfifo(hivePath.c_str(), 0644), 0);
    TRegistry reg;
    reg.SetRootKey(std::string(name) == "/system.reg" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.OpenKey("\\Software", false));
    fs::remove(hivePath);
    fs::create_directory(hivePath);
    EXPECT_FALSE(reg.OpenKey("\\Software", false));
    EXPECT_EQ(hive::Hive::Load(hivePath).KeyCount(), 0u);
  }
}

// A desktop folder whose name holds a line break, quotes, backslashes and a
// tab is written into a fresh root's user.reg so that it reads back unchanged.
TEST(FreshRootTest, DesktopFolderNamesReadBackUnchanged) {
  const std::string base = ::testing::TempDir() + "/fresh-root-" + std::to_string(getpid());
  const std::string desktop = "/srv/a\nb \"q\" \\c\td\x7f";
  const char* oldPrefix = std::getenv("WINEPREFIX");
  const std::string savedPrefix = oldPrefix != nullptr ? oldPrefix : "";
  setenv("WINEPREFIX", (base + "/root").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
  WinRoot::Reset();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false));
    EXPECT_EQ(reg.ReadString("Desktop"), "Z:\\srv\\a\nb \"q\" \\c\td\x7f");
  }
  unsetenv("XDG_DESKTOP_DIR");
  if (oldPrefix != nullptr) {
    setenv("WINEPREFIX", savedPrefix.c_str(), 1);
  } else {
    unsetenv("WINEPREFIX");
  }
  WinRoot::Reset();
  fs::remove_all(base);
}

}  // namespace
