// The registry accessor over the hive files of a temporary root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/registry/Registry.h"
#include "tests/support/disturb/Faults.h"
#include "tests/support/HostFile.h"
#include "tests/support/TempRoot.h"

namespace {

// Written with upper-case SOFTWARE while the hive says "Software", so every open through it also
// checks that key names ignore case.
const char kVersionKey[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// This key is only in the user hive, so it opens under HKEY_CURRENT_USER and not under
// HKEY_LOCAL_MACHINE.
const char kShellFoldersKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Builds a fresh root with a system and a user hive for each test; the active code page is saved
// first and restored in TearDown because one test switches it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    codePage_ = ActiveCodePage();
    root_ = std::make_unique<TempRoot>();
    // One value of each kind ReadString must handle: plain, str(2) and hex(2) expandable strings,
    // a dword, binary data with and without bytes, an empty string, UTF-8 text for the code-page
    // test and a string with an escaped NUL.
    root_->WriteSystemHive(
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
        "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
        "\"CommonFilesDir\"=str(2):\"%ProgramFiles%\\\\Common Files\"\n"
        "\"Count\"=dword:0000001f\n"
        "\"Blob\"=hex:01,02\n"
        "\"NoBytes\"=hex:\n"
        "\"Empty\"=\"\"\n"
        "\"WideExpand\"=hex(2):25,00,41,00,25,00,00,00\n"
        "\"Katakana\"=\"\xE3\x82\xBD\"\n"
        "\"Cut\"=\"before\\0after\"\n");
    root_->WriteUserHive(
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders]\n"
        "\"Desktop\"=\"C:\\\\users\\\\me\\\\Desktop\"\n");
  }
  void TearDown() override {
    fault::Clear();
    SetActiveCodePage(codePage_);
    root_.reset();
  }

  std::unique_ptr<TempRoot> root_;
  // SetUp overwrites this before any test body runs.
  CodePage codePage_ = CodePage::Utf8;
};

TEST_F(RegistryTest, StartsAtTheCurrentUserWithNoKeyOpen) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.HasCurrentKey());
  // With no key open, a read gives an empty string rather than an error.
  EXPECT_EQ(reg.ReadString("Desktop"), "");
  ASSERT_TRUE(reg.OpenKey(kShellFoldersKey, false));
  EXPECT_EQ(reg.ReadString("Desktop"), "C:\\users\\me\\Desktop");
}

TEST_F(RegistryTest, ReadStringByValueKind) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kVersionKey, false));
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"ProgramFilesDir", "C:\\Program Files"},
      {"programfilesdir", "C:\\Program Files"},                // names ignore case
      {"CommonFilesDir", "%ProgramFiles%\\Common Files"},      // not expanded
      {"WideExpand", "%A%"},                                   // expandable, stored in hex
      {"Missing", ""},
      {"Empty", ""},
      {"NoBytes", ""},                                         // no data: no type check
      {"Cut", "before"},                                       // a string ends at its NUL
  };
  // A missing value and an empty one both read as "", so the result alone cannot tell them apart.
  for (const Case& c : cases) EXPECT_EQ(reg.ReadString(c.name), c.text) << c.name;
}

TEST_F(RegistryTest, ReadStringOfAnotherTypeRaisesTheReadErrorNamingTheValue) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kVersionKey, false));
  // A dword and a binary value; each must throw, and the message quotes the name exactly as it was
  // asked for.
  for (const char* name : {"Count", "Blob"}) {
    try {
      reg.ReadString(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), std::string("Invalid data type for '") + name + "'");
    }
  }
  // The read error is one of the platform's errors.
  EXPECT_THROW(reg.ReadString("Count"), Exception);
}

TEST_F(RegistryTest, ReadStringGivesTheActiveCodePage) {
  SetActiveCodePage(CodePage::Cp932);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kVersionKey, false));
  EXPECT_EQ(reg.ReadString("Katakana"), "\x83\x5C");  // ソ in Shift-JIS
}

TEST_F(RegistryTest, SwitchingToAnotherRootClosesTheKey) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kVersionKey, false));
  reg.SetRootKey(HKEY_LOCAL_MACHINE);  // the same root: the key stays open
  EXPECT_TRUE(reg.HasCurrentKey());
  EXPECT_EQ(reg.ReadString("ProgramFilesDir"), "C:\\Program Files");

  // A different root closes the key: no current key, an empty path and empty reads follow.
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_EQ(reg.CurrentPath(), "");
  EXPECT_EQ(reg.ReadString("ProgramFilesDir"), "");
  // A relative path now counts from the new root, not from the closed key.
  EXPECT_FALSE(reg.OpenKey("Explorer", false));
  EXPECT_TRUE(reg.OpenKey(kShellFoldersKey, false));
}

TEST_F(RegistryTest, OpenKeyFindsExistingKeysOnly) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\NoSuchVersion", false));
  EXPECT_FALSE(reg.HasCurrentKey());
  // The HKLM hive does not hold the user's keys, and the other way round.
  EXPECT_FALSE(reg.OpenKey(kShellFoldersKey, false));
  EXPECT_TRUE(reg.OpenKey("\\software\\MICROSOFT", false));  // a parent, any case
  // The current path drops the leading backslash and keeps the letter case the caller typed, not
  // the hive's.
  EXPECT_EQ(reg.CurrentPath(), "software\\MICROSOFT");

  // Relative to the open key; a failed open keeps the current key.
  EXPECT_FALSE(reg.OpenKey("Nothing", false));
  EXPECT_EQ(reg.CurrentPath(), "software\\MICROSOFT");
  // Opens relative to "software\MICROSOFT", which the failed open of "Nothing" left in place.
  ASSERT_TRUE(reg.OpenKey("Windows\\CurrentVersion", false));
  EXPECT_EQ(reg.ReadString("ProgramFilesDir"), "C:\\Program Files");

  reg.CloseKey();
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_EQ(reg.ReadString("ProgramFilesDir"), "");
}

TEST_F(RegistryTest, OpenKeyNeverCreatesAKey) {
  const std::string before = ReadHostFile(root_->Path() + "/system.reg");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The second open passes true and still fails; comparing the file's bytes before and after shows
  // nothing was written to the hive.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Corvalen", false));
  EXPECT_FALSE(reg.OpenKey("\\Software\\Corvalen", true));
  EXPECT_FALSE(reg.OpenKey("\\Software\\Corvalen", false));
  EXPECT_EQ(ReadHostFile(root_->Path() + "/system.reg"), before);
}

TEST_F(RegistryTest, RefusedFullAccessFailsTheOpen) {
  fault::Scope scope;
  fault::Rule rule;
  // Refuses RegOpenKey calls whose path holds "Shell Folders"; OpenKey then fails and leaves no
  // current key, while other paths still open.
  rule.call = "RegOpenKey";
  rule.pathContains = "Shell Folders";
  fault::Add(rule);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kShellFoldersKey, false));
  EXPECT_FALSE(reg.HasCurrentKey());
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(reg.OpenKey(kVersionKey, false));  // another key is not refused
}

TEST_F(RegistryTest, TheFaultSeamSeesTheRootAndTheFullPath) {
  fault::Scope scope;
  fault::Rule rule;
  rule.call = "RegOpenKey";
  // The matched text is the root's name followed by the full key path; a relative open is joined
  // to the current key first, so "Windows\CurrentVersion" opened under "SOFTWARE\Microsoft" is
  // refused as well.
  rule.pathContains = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  fault::Add(rule);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft", false));
  EXPECT_FALSE(reg.OpenKey("Windows\\CurrentVersion", false));  // relative, same full path
  reg.SetRootKey(HKEY_CURRENT_USER);
  // Under HKEY_CURRENT_USER the full path does not hold the rule's text, so this open succeeds.
  EXPECT_TRUE(reg.OpenKey(kShellFoldersKey, false));
}

TEST_F(RegistryTest, MissingHiveFileHasNoKeys) {
  // Only the user hive is deleted: its keys can no longer be opened, while the system hive still
  // answers.
  ASSERT_EQ(::unlink((root_->Path() + "/user.reg").c_str()), 0);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kShellFoldersKey, false));
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(reg.OpenKey(kVersionKey, false));
}

TEST_F(RegistryTest, RootsWithoutAHiveCannotBeOpened) {
  TRegistry reg;
  // No hive backs HKEY_CLASSES_ROOT here, so the open fails and no key becomes current.
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  EXPECT_FALSE(reg.OpenKey("\\Software", false));
  EXPECT_FALSE(reg.HasCurrentKey());
}

}  // namespace
