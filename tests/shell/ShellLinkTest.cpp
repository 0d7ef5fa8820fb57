// The shell link object writing real link files, read back by lnkinfo (an
// independent reader) and by our own reader.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell/ShellLink.h"
#include "tests/support/disturb/Faults.h"
#include "platform/text/Text.h"
#include "tests/support/HostFile.h"
#include "tests/support/LnkReader.h"
#include "tests/support/Lnkinfo.h"
#include "tests/support/TempRoot.h"

namespace {

// These Windows-style names are mapped into the temporary root through root_->Host wherever host
// files are read.
const char kDesktop[] = "C:\\users\\me\\Desktop";
const char kLink[] = "C:\\users\\me\\Desktop\\Corvalen Version 2.20.lnk";
const char kTarget[] = "C:\\Program Files\\Corvalen\\Corvan.exe";

// Lists a folder without "." and "..". A folder that cannot be opened gives an empty set, so
// before-and-after comparisons still work when the folder is missing.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

// The steps the desktop-shortcut stage takes, with the same COM calls.
HRESULT WriteLink(const AnsiString& target, const AnsiString& linkPath, const AnsiString& description) {
  // CoInitialize and CoUninitialize are paired within each call, so no COM state carries over
  // between tests.
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  // The ANSI interface is used, so the target and description are bytes in the active code page.
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link));
  // hr holds the first failing step's result, and later steps are skipped. Release still runs for
  // each interface that was obtained.
  if (SUCCEEDED(hr)) {
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
      hr = link->SetPath(target.c_str());
      if (SUCCEEDED(hr)) hr = link->SetDescription(description.c_str());
      if (SUCCEEDED(hr)) {
        char16_t wide[MAX_PATH];
        // The link path goes from the active code page to UTF-16 for Save. The second argument, 1,
        // asks the object to remember the file as its current one.
        MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
        hr = file->Save(wide, 1);
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return hr;
}

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    codePage_ = ActiveCodePage();
    root_ = std::make_unique<TempRoot>();
    root_->MakeFolder("C:\\users");
    root_->MakeFolder("C:\\users\\me");
    root_->MakeFolder(kDesktop);
  }
  void TearDown() override {
    fault::Clear();
    SetActiveCodePage(codePage_);
    root_.reset();
  }

  // The codepage argument tells lnkinfo how to read the link's ANSI strings. It defaults to
  // windows-1252.
  LnkinfoRun Lnkinfo(const std::string& hostPath, const char* codepage = "windows-1252") {
    return RunLnkinfo(hostPath, codepage);
  }

  std::unique_ptr<TempRoot> root_;
  CodePage codePage_ = CodePage::Utf8;
};

TEST_F(ShellLinkTest, LnkinfoReadsTheTargetAndNoDescription) {
  ASSERT_EQ(WriteLink(kTarget, kLink, ""), S_OK);
  const std::string host = root_->Host(kLink);
  const LnkinfoRun run = Lnkinfo(host);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LnkinfoField(run.output, "Local path").value_or("<none>"), kTarget) << run.output;
  // Searching for "escription" catches the word with either case of its first letter, and lnkinfo
  // must print neither. The desktop listing must then hold only the link, with no temporary file
  // left.
  EXPECT_EQ(run.output.find("escription"), std::string::npos) << run.output;

  auto parsed = lnk::LnkReader::Parse(ReadHostFile(host));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->localBasePath, kTarget);
  EXPECT_FALSE(parsed->description.has_value());
  EXPECT_EQ(Entries(root_->Host(kDesktop)), std::set<std::string>{"Corvalen Version 2.20.lnk"});
}

TEST_F(ShellLinkTest, ADescriptionIsWrittenOnlyWhenGiven) {
  ASSERT_EQ(WriteLink(kTarget, kLink, "Picture viewer"), S_OK);
  const LnkinfoRun run = Lnkinfo(root_->Host(kLink));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LnkinfoField(run.output, "Description").value_or("<none>"), "Picture viewer") << run.output;
}

// The target is given as code page 932 bytes with the matching active code page. lnkinfo reading
// it as windows-932 must print the UTF-8 form, while our reader returns the stored bytes
// unchanged.
TEST_F(ShellLinkTest, TheLocalPathIsInTheActiveCodePage) {
  SetActiveCodePage(CodePage::Cp932);
  const std::string target = "C:\\\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\\Corvan.exe";
  ASSERT_EQ(WriteLink(target, kLink, ""), S_OK);
  const std::string host = root_->Host(kLink);
  const LnkinfoRun run = Lnkinfo(host, "windows-932");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LnkinfoField(run.output, "Local path").value_or("<none>"),
            "C:\\\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB0\xE3\x83\xA9\xE3\x83\xA0\\Corvan.exe")
      << run.output;
  auto parsed = lnk::LnkReader::Parse(ReadHostFile(host));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->localBasePath, target);  // the Shift-JIS bytes themselves
}

// Files with the names a save might use (another program's, or a name this
// process would try first) are neither opened nor removed.
TEST_F(ShellLinkTest, ForeignTemporaryNamesAreLeftAlone) {
  const std::string host = root_->Host(kLink);
  const std::string desktop = root_->Host(kDesktop);
  const std::vector<std::string> foreign = {desktop + "/.Corvalen Version 2.20.lnk.tmp",
                                            shell_link::TempPathFor(host, 0), shell_link::TempPathFor(host, 1)};
  // The contents "not ours" must survive the save untouched. The files are removed before the
  // second save, which then must leave the desktop with exactly one entry.
  for (const std::string& path : foreign) std::ofstream(path) << "not ours";
  ASSERT_EQ(WriteLink(kTarget, kLink, ""), S_OK);
  for (const std::string& path : foreign) EXPECT_EQ(ReadHostFile(path), "not ours") << path;
  auto parsed = lnk::LnkReader::Parse(ReadHostFile(host));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->localBasePath, kTarget);
  for (const std::string& path : foreign) std::remove(path.c_str());

  // Saving again replaces the link whole.
  ASSERT_EQ(WriteLink("D:\\Other\\Corvan.exe", kLink, ""), S_OK);
  // The second target must fully replace the first, with no second file beside it.
  EXPECT_EQ(LnkinfoField(Lnkinfo(host).output, "Local path").value_or("<none>"), "D:\\Other\\Corvan.exe");
  EXPECT_EQ(Entries(root_->Host(kDesktop)).size(), 1u);
}

TEST_F(ShellLinkTest, FailedSavesLeaveNothingBehind) {
  struct Case {
    const char* what;
    AnsiString link;
    std::function<void()> arrange;
  };
  // Each case's arrange step runs before the listings are taken. For the last case, the folder
  // standing in the link's place is therefore part of the expected listing.
  const Case cases[] = {
      {"missing folder", "C:\\users\\me\\NoDesktop\\Corvalen Version 2.20.lnk", [] {}},
      {"missing drive", "Q:\\Desktop\\Corvalen Version 2.20.lnk", [] {}},
      {"empty name", "", [] {}},
      {"refused by the seam", kLink,
       [] {
         // This rule matches only ShellLinkSave calls whose path contains "Corvalen Version",
         // which kLink does.
         fault::Rule rule;
         rule.call = "ShellLinkSave";
         rule.pathContains = "Corvalen Version";
         fault::Add(rule);
       }},
      {"name taken by a folder", kLink, [this] { root_->MakeFolder(kLink); }},
  };
  for (const Case& c : cases) {
    // The scope confines any fault rule added by arrange to this one case.
    fault::Scope scope;
    c.arrange();
    const std::set<std::string> desktop = Entries(root_->Host(kDesktop));
    const std::set<std::string> home = Entries(root_->Host("C:\\users\\me"));
    const HRESULT hr = WriteLink(kTarget, c.link, "");
    EXPECT_TRUE(FAILED(hr)) << c.what;
    EXPECT_EQ(Entries(root_->Host(kDesktop)), desktop) << c.what;
    EXPECT_EQ(Entries(root_->Host("C:\\users\\me")), home) << c.what;
  }
  // The save must not have removed or replaced the folder that held the link's name.
  EXPECT_TRUE(root_->IsFolder(kLink));  // the folder in the way is untouched
}

TEST_F(ShellLinkTest, TheSeamsErrorBecomesTheResult) {
  fault::Scope scope;
  fault::Rule rule;
  rule.call = "ShellLinkSave";
  // A rule that sets only the call matches every ShellLinkSave. The injected error must come back
  // as the access-denied HRESULT, and no link may appear.
  fault::Add(rule);
  EXPECT_EQ(WriteLink(kTarget, kLink, ""), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(root_->Exists(kLink));
}

TEST_F(ShellLinkTest, SaveWithoutAName) {
  CoInitialize(nullptr);
  IPersistFile* file = nullptr;
  // IPersistFile is requested directly at creation, and Save with no name on a fresh link must
  // give E_INVALIDARG.
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                             reinterpret_cast<void**>(&file)),
            S_OK);
  EXPECT_EQ(file->Save(nullptr, 1), E_INVALIDARG);
  file->Release();
  CoUninitialize();
}

}  // namespace
