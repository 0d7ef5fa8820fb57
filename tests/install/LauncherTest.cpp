// The freedesktop launcher beside the desktop shortcut: what it holds (read
// back by the desktop-entry rules and checked by desktop-file-validate),
// that it starts the installed program, and that it never replaces anything
// or stays half-written.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/shell/Launcher.h"
#include "tests/support/disturb/Faults.h"
#include "platform/system/Root.h"
#include "tests/install/InstallFixture.h"
#include "tests/support/DesktopFile.h"
#include "tests/support/PeImage.h"
#include "tests/text/CodePageScope.h"

namespace {

namespace fs = std::filesystem;

const char kLauncherName[] = "Corvalen Version 2.20.desktop";

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The smallest file a loader takes for a PE image: an MZ header whose
// e_lfanew points at the "PE\0\0" signature.
std::string PeImage() {
  std::string image(0x40, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[0x3C] = 0x40;
  image += std::string("PE\0\0", 4) + std::string(0xF8, '\0');
  return image;
}

// Records the path it was started as and its current folder.
const char kScript[] = "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$PWD\" > \"$CORVALEN_LAUNCH_RECORD\"\n";

class LauncherTest : public InstallTest {
 protected:
  std::string LinkHost() const { return root_->Host(std::string(kDesktop) + "\\" + kLinkName); }
  std::string LauncherHost() const { return root_->Host(std::string(kDesktop) + "\\" + kLauncherName); }
  std::string IconHost() const { return root_->DataHome() + "/icons/hicolor/32x32/apps/corvalen-2.20.png"; }

  // Places the program as the copy stage would, at DEST\Corvan.exe; `dest`
  // is UTF-8, as the host names it, and goes to Edit1 in the code page.
  void InstallProgram(const std::string& dest, const std::string& contents, bool executable) {
    form_->Edit1->SetText(AnsiFromUtf8(dest));
    root_->MakeFolder(dest);
    root_->WriteFile(dest + "\\Corvan.exe", contents);
    if (executable) chmod(root_->Host(dest + "\\Corvan.exe").c_str(), 0755);
  }

  // Makes the root's path an odd one: WINEPREFIX names a link to the root
  // whose own name has blanks, quotes, a backslash, '$', '%' and Japanese.
  std::string UseOddRootPath() {
    char pattern[] = "/tmp/corvalen-odd-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    oddFolder_ = pattern;
    const std::string odd = oddFolder_ + "/a b \"q\" 'r' \\ $HOME `x` %f %% 日本 環境";
    fs::create_directory_symlink(root_->Path(), odd);
    setenv("WINEPREFIX", odd.c_str(), 1);
    WinRoot::Reset();
    return odd;
  }

  void TearDown() override {
    if (!oddFolder_.empty()) {
      setenv("WINEPREFIX", root_->Path().c_str(), 1);
      WinRoot::Reset();
      fs::remove_all(oddFolder_);  // the link only, never what it points at
    }
    InstallTest::TearDown();
  }

  std::string oddFolder_;
};

// What every written launcher must be: a file of its own, executable, that
// the reference checker accepts. Returns its keys.
std::map<std::string, std::string> CheckedLauncher(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(st.st_mode & S_IXUSR, 0u) << std::oct << st.st_mode;
  const ToolRun check = RunDesktopFileValidate(path);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "");
  const auto keys = ReadDesktopEntry(ReadHost(path));
  EXPECT_TRUE(keys.has_value());
  return keys.value_or(std::map<std::string, std::string>{});
}

struct ProgramCase {
  const char* name;
  std::string dest;
  bool windows;          // a PE image, else a script
  bool oddRoot;          // the root's path needs every kind of quoting
  bool shiftJis;         // the program speaks CP932
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

const ProgramCase kPrograms[] = {
    {"WindowsProgram", kDest, true, false, false},
    {"WindowsProgramJapaneseFoldersOddRoot", "C:\\日本語 フォルダ\\画像 $x %y 'q' `b` & ;", true, true, false},
    {"WindowsProgramUnderShiftJis", "C:\\ソフト\\表示", true, true, true},
    {"NativeScript", kDest, false, false, false},
    {"NativeScriptJapaneseFoldersOddRoot", "C:\\日本語 フォルダ\\画像 $x %y 'q' `b` & ;", false, true, false},
};

class LauncherProgramTest : public LauncherTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(LauncherProgramTest, StartsTheInstalledProgram) {
  const ProgramCase& c = GetParam();
  std::optional<CodePageScope> codePage;
  if (c.shiftJis) codePage.emplace(CodePage::Cp932);
  const std::string prefix = c.oddRoot ? UseOddRootPath() : root_->Path();
  ASSERT_FALSE(prefix.empty());
  InstallProgram(c.dest, c.windows ? PeImage() : kScript, !c.windows);
  const std::string hostFolder = root_->Host(c.dest);

  EXPECT_TRUE(form_->MakeDesktopShortcut());
  EXPECT_EQ(TreeOf(kDesktop), (Tree{kLinkName, kLauncherName}));
  const auto keys = CheckedLauncher(LauncherHost());
  EXPECT_EQ(keys.at("Type"), "Application");
  EXPECT_EQ(keys.at("Name"), "Corvalen Version 2.20");
  EXPECT_EQ(keys.at("Path"), hostFolder);
  EXPECT_EQ(keys.at("Icon"), launcher::kIconName);
  EXPECT_EQ(ReadHost(IconHost()).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto command = SplitExec(keys.at("Exec"));
  ASSERT_TRUE(command.has_value()) << keys.at("Exec");
  if (c.windows) {
    EXPECT_EQ(*command, (std::vector<std::string>{"env", "WINEPREFIX=" + prefix, "wine", c.dest + "\\Corvan.exe"}));
    EXPECT_EQ(keys.at("StartupWMClass"), "corvan.exe");
  } else {
    EXPECT_EQ(*command, std::vector<std::string>{hostFolder + "/Corvan.exe"});
    EXPECT_EQ(keys.count("StartupWMClass"), 0u);
    // Started as a desktop starts it: the words of Exec, in Path.
    const std::string record = root_->Path() + "/launch-record";
    setenv("CORVALEN_LAUNCH_RECORD", record.c_str(), 1);
    const ToolRun run = RunInFolder(*command, keys.at("Path"));
    unsetenv("CORVALEN_LAUNCH_RECORD");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadHost(record), hostFolder + "/Corvan.exe\n" + hostFolder + "\n");
  }
  EXPECT_TRUE(host_->Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// What is left alone: a launcher of that name, and everything when the link
// was there already or could not be made; a target that is no program gets
// no launcher (there is nothing a desktop could start).
struct LeftAloneCase {
  const char* name;
  std::function<void(LauncherTest&, TempRoot&)> arrange;
  bool linkResult;
  Tree desktop;
  std::string launcherContents;  // expected when the desktop holds one
};

void PrintTo(const LeftAloneCase& c, std::ostream* os) { *os << c.name; }

const LeftAloneCase kLeftAlone[] = {
    {"ExistingLauncherKept",
     [](LauncherTest&, TempRoot& r) { r.WriteFile(std::string(kDesktop) + "\\" + kLauncherName, "the user's own\n"); },
     true, Tree{kLinkName, kLauncherName}, "the user's own\n"},
    {"ExistingLinkGetsNoLauncher",
     [](LauncherTest&, TempRoot& r) { r.WriteFile(std::string(kDesktop) + "\\" + kLinkName, "not a link\n"); },
     true, Tree{kLinkName}, ""},
    {"LinkNotMade", [](LauncherTest&, TempRoot&) { fault::Add({"ShellLinkSave", 0, "", 5, -1}); }, false, Tree{},
     ""},
    {"TargetIsNoProgram",
     [](LauncherTest&, TempRoot& r) { r.WriteFile(std::string(kDest) + "\\Corvan.exe", "sample content\n"); }, true,
     Tree{kLinkName}, ""},
    {"TargetMissing", [](LauncherTest&, TempRoot& r) { std::remove(r.Host(std::string(kDest) + "\\Corvan.exe").c_str()); },
     true, Tree{kLinkName}, ""},
};

class LauncherLeftAloneTest : public LauncherTest, public ::testing::WithParamInterface<LeftAloneCase> {};

TEST_P(LauncherLeftAloneTest, WritesNoLauncher) {
  InstallProgram(kDest, PeImage(), false);
  GetParam().arrange(*this, *root_);
  EXPECT_EQ(form_->MakeDesktopShortcut(), GetParam().linkResult);
  EXPECT_EQ(TreeOf(kDesktop), GetParam().desktop);
  if (!GetParam().launcherContents.empty()) {
    EXPECT_EQ(ReadHost(LauncherHost()), GetParam().launcherContents);
  }
  EXPECT_FALSE(fs::exists(root_->DataHome() + "/icons"));
  EXPECT_TRUE(host_->Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherLeftAloneTest, ::testing::ValuesIn(kLeftAlone),
                         [](const auto& info) { return std::string(info.param.name); });

// A launcher that cannot be written leaves neither part of itself under any
// name nor the icon it brought; the link stands and no box is shown.
TEST_F(LauncherTest, FailedWriteLeavesNothing) {
  InstallProgram(kDest, PeImage(), false);
  for (long long breakAfter : {-1LL, 0LL, 40LL}) {
    fault::Scope faults;
    fault::Add({.call = "WriteNewFile", .pathContains = ".desktop", .error = 112, .failAfterBytes = breakAfter});
    EXPECT_TRUE(form_->MakeDesktopShortcut()) << breakAfter;
    EXPECT_EQ(TreeOf(kDesktop), Tree{kLinkName}) << breakAfter;
    EXPECT_FALSE(fs::exists(IconHost())) << breakAfter;
    EXPECT_TRUE(host_->Boxes().empty());
    std::remove(LinkHost().c_str());
  }
}

// Without its icon the launcher still starts the program; it names no icon.
TEST_F(LauncherTest, IconThatCannotBeWrittenIsLeftOut) {
  InstallProgram(kDest, PeImage(), false);
  fault::Scope faults;
  fault::Add({.call = "WriteNewFile", .pathContains = ".png", .error = 5, .failAfterBytes = 10});
  EXPECT_TRUE(form_->MakeDesktopShortcut());
  const auto keys = CheckedLauncher(LauncherHost());
  EXPECT_EQ(keys.count("Icon"), 0u);
  EXPECT_EQ(keys.count("Exec"), 1u);
  EXPECT_FALSE(fs::exists(IconHost()));
}

// An icon already in the theme (an earlier installation) is used as it is.
TEST_F(LauncherTest, ExistingIconKept) {
  InstallProgram(kDest, PeImage(), false);
  fs::create_directories(fs::path(IconHost()).parent_path());
  std::ofstream(IconHost()) << "earlier";
  EXPECT_TRUE(form_->MakeDesktopShortcut());
  EXPECT_EQ(CheckedLauncher(LauncherHost()).at("Icon"), launcher::kIconName);
  EXPECT_EQ(ReadHost(IconHost()), "earlier");
}

// A Windows program with an icon of its own shows that one, placed in the
// theme's folder for its size; the installer's icon is then not written.
TEST_F(LauncherTest, WindowsProgramShowsItsOwnIcon) {
  std::string dib;
  for (uint32_t v : {40u, 16u, 32u}) dib += std::string(reinterpret_cast<const char*>(&v), 4);
  dib += std::string("\x01\x00\x20\x00", 4) + std::string(24, '\0');  // one plane, 32 bits
  dib += std::string(16 * 16 * 4, '\x7f') + std::string(16 * 4, '\0');   // pixels, mask
  InstallProgram(kDest, MakePeImage({{14, 1, MakeIconGroup({{16, 32, 1}})}, {3, 1, dib}}), false);
  EXPECT_TRUE(form_->MakeDesktopShortcut());
  EXPECT_EQ(CheckedLauncher(LauncherHost()).at("Icon"), "corvalen-2.20-corvan");
  const std::string own = root_->DataHome() + "/icons/hicolor/16x16/apps/corvalen-2.20-corvan.png";
  EXPECT_EQ(ReadHost(own).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(fs::exists(IconHost()));
}

}  // namespace
