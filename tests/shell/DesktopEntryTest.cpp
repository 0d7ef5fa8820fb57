// The desktop entry's text: every command line reads back, by the
// desktop-entry rules, as the words it was made from, and every text
// passes the reference checker.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/DesktopEntry.h"
#include "tests/support/DesktopFile.h"

namespace {

// Each case holds a name, which is used only to name and print it. It also holds the exact words
// that Exec must split back into and the value that Path must read back as.
struct CommandCase {
  const char* name;
  std::vector<std::string> command;
  std::string folder;
};

// Makes gtest print the case's name on failure instead of a byte dump of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The cases cover blanks inside words, non-ASCII folders, characters that shells or field codes
// treat specially (quotes, $, %f, %%), backslashes at word ends and an empty argument. The writer
// must escape or quote each of these so that reading back gives the same words.
const CommandCase kCommands[] = {
    {"Plain", {"/opt/corvalen/Corvan"}, "/opt/corvalen"},
    {"WineInAPrefixWithBlanks",
     {"env", "WINEPREFIX=/home/u/My Prefix", "wine", "C:\\Program Files\\Corvalen\\Corvan.exe"},
     "/home/u/My Prefix/drive_c/Program Files/Corvalen"},
    {"JapaneseFolders",
     {"env", "WINEPREFIX=/home/ユーザー/ワイン 環境", "wine", "C:\\プログラム\\画像 ビューア\\Corvan.exe"},
     "/home/ユーザー/ワイン 環境/drive_c/プログラム/画像 ビューア"},
    {"ShellCharacters",
     {"/tmp/a \"q\" `b` $HOME %f %% \\n \\ 'x' ~ | & ; < > * ? # ( )/Corvan", "--x=%u"},
     "/tmp/a \"q\" `b` $HOME %f %% \\n \\ 'x' ~ | & ; < > * ? # ( )"},
    {"LeadingBlankAndBackslashes", {" lead\\\\", "trail\\"}, "/x\\\\ y"},
    {"EmptyArgument", {"/bin/prog", ""}, "/"},
};

class DesktopEntryCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DesktopEntryCommandTest, ExecAndPathReadBackUnchangedAndValidate) {
  desktop_entry::Application app;
  app.name = "Corvalen Version 2.20";
  app.command = GetParam().command;
  app.folder = GetParam().folder;
  app.icon = "corvalen-2.20";
  app.windowClass = "corvan.exe";
  const auto text = desktop_entry::Text(app);
  ASSERT_TRUE(text.has_value());

  // The text is read back in two steps: ReadDesktopEntry unescapes the values, then SplitExec
  // handles quoting and "%%". A mistake in either layer of escaping therefore shows up as
  // different words.
  const auto keys = ReadDesktopEntry(*text);
  ASSERT_TRUE(keys.has_value()) << *text;
  EXPECT_EQ(keys->at("Type"), "Application");
  EXPECT_EQ(keys->at("Name"), "Corvalen Version 2.20");
  EXPECT_EQ(keys->at("Path"), GetParam().folder) << *text;
  EXPECT_EQ(keys->at("Icon"), "corvalen-2.20");
  EXPECT_EQ(keys->at("StartupWMClass"), "corvan.exe");
  const auto words = SplitExec(keys->at("Exec"));
  ASSERT_TRUE(words.has_value()) << *text;
  EXPECT_EQ(*words, GetParam().command) << *text;

  // mkstemps replaces the six X's and keeps the last 8 characters, ".desktop", as they are.
  char path[] = "/tmp/corvalen-entry-XXXXXX.desktop";
  const int fd = mkstemps(path, 8);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text->data(), text->size()), static_cast<ssize_t>(text->size()));
  close(fd);
  const ToolRun check = RunDesktopFileValidate(path);
  // The file is removed before the expectations run, so a failing case leaves nothing in /tmp.
  unlink(path);
  // Both a zero status and empty output are required, so a message printed with status 0 also
  // fails the case.
  EXPECT_EQ(check.status, 0) << check.output << *text;
  EXPECT_EQ(check.output, "") << *text;
}

// Each instantiated test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopEntryCommandTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts an entry cannot carry faithfully give no entry at all, rather than
// one that starts something else.
TEST(DesktopEntryTest, NoEntryForTextsItCannotCarry) {
  // Each bad text is tried once as the program path and once as the folder. The last string is
  // built with an explicit length of 10 so that its embedded NUL and the character after it are
  // kept.
  const std::vector<std::string> bad = {"/tmp/line\nbreak", "/tmp/tab\tname", "/tmp/\x83\x5C", "/tmp/\xC0\xAF",
                                        std::string("/tmp/nul\0x", 10)};
  for (const std::string& path : bad) {
    desktop_entry::Application app{"Corvalen", {path}, "/tmp", "", ""};
    EXPECT_FALSE(desktop_entry::Text(app).has_value()) << path;
    app = {"Corvalen", {"/bin/true"}, path, "", ""};
    EXPECT_FALSE(desktop_entry::Text(app).has_value()) << path;
  }
  // An empty command or an empty name also gives no text.
  EXPECT_FALSE(desktop_entry::Text({"Corvalen", {}, "/tmp", "", ""}).has_value());
  EXPECT_FALSE(desktop_entry::Text({"", {"/bin/true"}, "/tmp", "", ""}).has_value());
}

}  // namespace
