/*
 * Builds the world each installation test runs in: a temporary root holding C: and D: folders, a
 * distribution folder with one sample file per manifest entry, a shell-script NOTEPAD.EXE in the
 * current work folder, and the setup form with fixed settings. SetUp must run before any helper
 * that touches `root_` or `form_`, and TearDown undoes it in reverse. A recording dialog host
 * captures every box together with the status caption at that moment, and ExpectBoxes checks those
 * boxes against lists built by Question, Notice and Plain. TreeOf and InstalledTree turn folder
 * contents into comparable sets of backslash paths, so a test can compare what is on disk with
 * what it expects.
 */
#include "tests/install/InstallFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gui/application/Forms.h"
#include "tests/support/disturb/Faults.h"
#include "platform/system/Files.h"

namespace fs = std::filesystem;

// Files that InstalledTree places directly in the destination folder, because they come first in
// CopyOrder.
const std::vector<std::string> kProgramFiles = {
    "Corvan.exe", "Kx.txt",     "Kxopr.txt",  "Kxtec.txt",  "Readme.txt", "Image0.jpg",
    "Image1.jpg", "Image2.jpg", "Image3.jpg", "Image4.jpg", "Image5.jpg", "Image6.jpg"};
// These modules and the plugins after them go to the destination's System subfolder.
const std::vector<std::string> kLibraryModules = {"ImgCom3.dll",  "ImgCut3.dll",  "ImgDsp3.dll", "ImgEtc3.dll",
                                                  "ImgFile3.dll", "ImgScan3.dll", "ImgTiff3.dll"};
const std::vector<std::string> kPlugins = {"Zeta.spi", "GifView.spi", "Alpha.spi"};

const char kDest[] = "C:\\Program Files\\Corvalen";
const char kDesktop[] = "C:\\Desktop";
const char kLinkName[] = "Corvalen Version 2.20.lnk";
const char kWorkFolder[] = "C:\\work";
const char kDistFolder[] = "D:\\dist";

// Program files come first, then library modules, then plugins. An index below
// kProgramFiles.size() therefore means a file in the destination folder, and any later index means
// a file in System.
std::vector<std::string> CopyOrder() {
  std::vector<std::string> all = kProgramFiles;
  all.insert(all.end(), kLibraryModules.begin(), kLibraryModules.end());
  all.insert(all.end(), kPlugins.begin(), kPlugins.end());
  return all;
}

// The status caption is recorded before the scripted answer is taken, so `statuses[i]` is what the
// status line showed while box i was up. ExpectBoxes relies on this index match.
int RecordingHost::ShowBox(const BoxRequest& request) {
  statuses.push_back(status != nullptr ? status->Caption() : AnsiString("<no status line>"));
  if (onBox) onBox(request);
  return ScriptedDialogHost::ShowBox(request);
}

// Each level adds 41 bytes, and the remainder becomes a last level of z's. For 252: 43 becomes 84,
// 125, 166, 207, 248, then the remaining 4 bytes add "\zzz", giving 252. A remainder of 1 adds "z"
// to the last level instead.
std::string LongPath(size_t length) {
  std::string path = "C:\\" + std::string(40, 'x');
  while (path.size() + 41 <= length) path += "\\" + std::string(40, 'y');
  const size_t rest = length - path.size();
  if (rest == 1) path += "z";
  if (rest >= 2) path += "\\" + std::string(rest - 1, 'z');
  return path;
}

// Question is a yes/no confirmation, Notice is a confirmation with only OK, and Plain is an OK box
// of the plain kind.
ExpectedBox Question(std::string text, std::optional<std::string> status) {
  return {BoxKind::Confirmation, true, std::move(text), std::move(status)};
}
ExpectedBox Notice(std::string text, std::optional<std::string> status) {
  return {BoxKind::Confirmation, false, std::move(text), std::move(status)};
}
ExpectedBox Plain(std::string text, std::optional<std::string> status) {
  return {BoxKind::Plain, false, std::move(text), std::move(status)};
}

// The answers are queued in the same order as the boxes. Boxes that are not yes/no get mrOk, and
// each question takes the next answer, where kEscape becomes an Escape press rather than a button.
// Answers left over, or a question with no answer, fail the test.
void QueueAnswers(ScriptedDialogHost& host, const std::vector<ExpectedBox>& boxes, const std::vector<int>& questionAnswers) {
  size_t next = 0;
  for (const ExpectedBox& box : boxes) {
    if (!box.yesNo) {
      host.Answer(mrOk);
    } else if (next >= questionAnswers.size()) {
      ADD_FAILURE() << "no answer for the question " << box.text;
    } else if (questionAnswers[next] == kEscape) {
      ++next;
      host.AnswerEscape();
    } else {
      host.Answer(questionAnswers[next++]);
    }
  }
  EXPECT_EQ(next, questionAnswers.size()) << "answers left for questions that are not expected";
}

void ExpectBoxes(const RecordingHost& host, const std::vector<ExpectedBox>& expected) {
  const std::vector<BoxRequest>& boxes = host.Boxes();
  // The length is asserted first so that the indexed loop below never reads past either vector.
  ASSERT_EQ(boxes.size(), expected.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i + 1) + ": " + expected[i].text);
    const BoxRequest& box = boxes[i];
    const ExpectedBox& want = expected[i];
    EXPECT_EQ(box.text, want.text);
    EXPECT_EQ(box.kind, want.kind);
    // Confirmation boxes carry a question icon. Yes/no boxes also check that Yes and No map to
    // mrYes and mrNo, while OK-only boxes check only their single button.
    if (want.kind == BoxKind::Confirmation) {
      EXPECT_EQ(box.title, "確認");
      EXPECT_EQ(box.icon, BoxIcon::Question);
      if (want.yesNo) {
        EXPECT_EQ(box.buttons, (std::vector<AnsiString>{"はい(&Y)", "いいえ(&N)"}));
        EXPECT_EQ(box.results, (std::vector<int>{mrYes, mrNo}));
      } else {
        EXPECT_EQ(box.buttons, std::vector<AnsiString>{"OK"});
      }
    } else {
      EXPECT_EQ(box.title, "Setup");
      EXPECT_EQ(box.icon, BoxIcon::None);
      EXPECT_EQ(box.buttons, std::vector<AnsiString>{"OK"});
    }
    // The status is compared only when the expected box names one.
    if (want.status) {
      EXPECT_EQ(host.statuses.at(i), *want.status);
    }
  }
}

// Two files are stored in the distribution under a different case, so copies succeed only if names
// match regardless of case.
std::string InstallTest::DistFile(const std::string& name) const {
  // The platform matches names without regard to case; the distribution need
  // not use the manifest's case.
  if (name == "ImgCom3.dll") return "IMGCOM3.DLL";
  if (name == "ImgTiff3.dll") return "imgtiff3.dll";
  return name;
}

// The work folder must be current before WriteNotepad, which writes NOTEPAD.EXE into the current
// path. The executable path sets the installer's folder to the distribution folder.
void InstallTest::SetUp() {
  root_ = std::make_unique<TempRoot>();
  root_->MakeFolder(kDistFolder);
  for (const std::string& name : CopyOrder()) {
    std::string contents;
    for (int i = 0; i < 8; ++i) contents += "sample content of " + name + "\n";
    root_->WriteFile(std::string(kDistFolder) + "\\" + DistFile(name), contents);
  }
  root_->MakeFolder(kDesktop);
  root_->MakeFolder(kWorkFolder);
  ASSERT_EQ(chdir(root_->Host(kWorkFolder).c_str()), 0);
  WriteNotepad(false);
  SetExecutablePath(std::string(kDistFolder) + "\\Setup.exe");

  host_ = std::make_unique<RecordingHost>();
  Application->CreateForm(FrameForm);
  form_ = FrameForm;
  ASSERT_NE(form_, nullptr);
  // What FormCreate found is replaced by the fixture's own settings.
  form_->Edit1->SetText(kDest);
  form_->DesktopFolder = kDesktop;
  form_->PluginList->Clear();
  for (const std::string& name : kPlugins) form_->PluginList->Add(name);
  form_->PluginCount = static_cast<int32_t>(kPlugins.size());
  // This lets RecordingHost read Panel5's caption each time a box is shown.
  host_->status = form_->Panel5;
}

void InstallTest::TearDown() {
  // Let a started stand-in finish before its folder goes away.
  if (access(NotepadRecord().c_str(), F_OK) == 0) {
    std::ofstream(NotepadGo()) << "go\n";
  }
  Application->DestroyForms();
  FrameForm = nullptr;
  host_.reset();
  SetExecutablePath("");
  fault::Clear();
  // The root goes last, so the forms and host are gone before their files disappear.
  root_.reset();
}

Tree InstallTest::TreeOf(const std::string& winFolder) const {
  Tree tree;
  const fs::path base = root_->Host(winFolder);
  // Each entry becomes a path relative to the given folder with backslashes, and folders end in
  // '\', so "a\" and a file "a" are told apart.
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), base).string();
    for (char& c : rel) {
      if (c == '/') c = '\\';
    }
    if (it->is_directory() && !it->is_symlink()) rel += '\\';
    tree.insert(rel);
  }
  return tree;
}

Tree InstallTest::BaseTree() const { return {"Program Files\\", "Desktop\\", "work\\", "work\\NOTEPAD.EXE"}; }

// `copies` counts entries of CopyOrder from its start, and values beyond its size add nothing
// more. For example, 14 gives all 12 program files plus ImgCom3.dll and ImgCut3.dll in System.
Tree InstallTest::InstalledTree(size_t copies) const {
  Tree tree = BaseTree();
  tree.insert({"Program Files\\Corvalen\\", "Program Files\\Corvalen\\System\\", "Program Files\\Corvalen\\Temp\\"});
  const std::vector<std::string> order = CopyOrder();
  for (size_t i = 0; i < copies && i < order.size(); ++i) {
    const bool program = i < kProgramFiles.size();
    tree.insert(std::string("Program Files\\Corvalen\\") + (program ? "" : "System\\") + order[i]);
  }
  return tree;
}

std::string InstallTest::NotepadRecord() const { return root_->Path() + "/notepad.record"; }
std::string InstallTest::NotepadGo() const { return root_->Path() + "/notepad.go"; }

// The script appends "started|arguments|folder" to a .tmp file and then renames it, so the record
// appears only once its line is complete. With waitForGo it polls for the go file 200 times at
// 0.05 s, about 10 s, before appending "ended".
void InstallTest::WriteNotepad(bool waitForGo) const {
  const std::string record = NotepadRecord();
  std::ostringstream script;
  script << "#!/bin/sh\n"
         << "printf 'started|%s|%s\\n' \"$*\" \"$(pwd)\" >> '" << record << ".tmp'\n"
         << "mv '" << record << ".tmp' '" << record << "'\n";
  if (waitForGo) {
    script << "i=0\n"
           << "while [ ! -e '" << NotepadGo() << "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
           << "printf 'ended\\n' >> '" << record << "'\n";
  }
  const std::string path = fs::current_path() / "NOTEPAD.EXE";
  std::ofstream(path, std::ios::trunc) << script.str();
  chmod(path.c_str(), 0755);
}

// Polls 400 times at 25 ms, about 10 s, and returns false if the condition never holds.
bool InstallTest::WaitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

bool InstallTest::WaitForFile(const std::string& hostPath) {
  return WaitUntil([&hostPath] { return access(hostPath.c_str(), F_OK) == 0; });
}

