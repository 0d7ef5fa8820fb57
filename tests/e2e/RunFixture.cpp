#include "tests/e2e/RunFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Entry.h"
#include "tests/support/disturb/Faults.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace fs = std::filesystem;

const char kDest[] = "C:\\Program Files\\Corvalen";
const char kDesktop[] = "C:\\Desktop";
const char kLinkName[] = "Corvalen Version 2.20.lnk";

const std::vector<std::string> kProgramFiles = {
    "Corvan.exe", "Kx.txt",     "Kxopr.txt",  "Kxtec.txt",  "Readme.txt", "Image0.jpg",
    "Image1.jpg", "Image2.jpg", "Image3.jpg", "Image4.jpg", "Image5.jpg", "Image6.jpg"};
const std::vector<std::string> kLibraryModules = {"ImgCom3.dll",  "ImgCut3.dll",  "ImgDsp3.dll", "ImgEtc3.dll",
                                                  "ImgFile3.dll", "ImgScan3.dll", "ImgTiff3.dll"};

// A symlink to a folder gets no trailing '/', so it counts as an entry and not as a folder; for
// example, DEST's GifView.spi appears as "System/GifView.spi".
Tree TreeOf(const std::string& hostFolder) {
  Tree tree;
  const fs::path base = hostFolder;
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), base).string();
    if (it->is_directory() && !it->is_symlink()) rel += '/';
    tree.insert(rel);
  }
  return tree;
}

Tree RunTest::BaseTree() { return {"Program Files/", "Desktop/", "work/"}; }

void RunTest::SetUp() {
  root_ = std::make_unique<TempRoot>();
  // ReadDefaultFolders appends "\Corvalen" to the ProgramFilesDir value given here, which yields
  // exactly kDest.
  root_->WriteSystemHive(
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
      "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n");
  root_->WriteUserHive(
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
      "\"Desktop\"=\"C:\\\\Desktop\"\n");
  root_->MakeFolder(kDesktop);
  root_->MakeFolder("C:\\work");
  // A failed ASSERT here ends SetUp, so the test body is skipped.
  ASSERT_TRUE(fs::is_regular_file(Distribution() + "/Setup")) << "the distribution is not assembled";
  // Counts every start the program asks for and lets it go on.
  fault::Add({.call = "spawnlp", .action = [this] { ++viewerStarts_; }, .failCall = false});
}

void RunTest::TearDown() {
  if (user_) user_->Stop();
  user_.reset();
  // A stand-in that was started may still be writing its record: give it the
  // moment it needs.
  if (!notepad_.empty()) {
    // The code waits for the record only when a start was counted; otherwise TearDown would sit
    // through the whole kViewerStartBound for nothing.
    if (viewerStarts_ > 0) NotepadRecord();
    std::remove(notepad_.c_str());
  }
  fault::Clear();
  SetExecutablePath("");
  root_.reset();
}

std::string RunTest::Distribution() { return CORVALEN_DIST_DIR; }

void RunTest::UseDistribution(const std::string& hostFolder) {
  const AnsiString folder = paths::ToWindows(hostFolder);
  ASSERT_FALSE(folder.empty()) << hostFolder;
  SetExecutablePath(folder + "\\Setup");
}

void RunTest::StartIn(const std::string& hostFolder) {
  ASSERT_EQ(chdir(hostFolder.c_str()), 0) << hostFolder;
  const std::string record = root_->Path() + "/notepad.record";
  notepad_ = hostFolder + "/NOTEPAD.EXE";
  // The script writes to a .tmp file and then renames it, so NotepadRecord, which polls for the
  // final name, never reads a half-written line.
  std::ofstream(notepad_, std::ios::trunc)
      << "#!/bin/sh\n"
      << "printf '%s|%s|%s\\n' \"$#\" \"$*\" \"$(pwd)\" > '" << record << ".tmp'\n"
      << "mv '" << record << ".tmp' '" << record << "'\n";
  ASSERT_EQ(chmod(notepad_.c_str(), 0755), 0);
}

// Each call replaces user_, so a test can call Run several times in a loop; the entry's exit code
// is returned only after the user thread has stopped.
int RunTest::Run(const std::vector<Step>& script) {
  user_ = std::make_unique<User>(script);
  user_->Start();
  const int code = RunSetup();
  user_->Stop();
  for (const std::string& problem : user_->Problems()) ADD_FAILURE() << problem;
  EXPECT_EQ(user_->StepsTaken(), script.size());
  return code;
}

std::string RunTest::NotepadRecord(std::chrono::milliseconds bound) const {
  const std::string record = root_->Path() + "/notepad.record";
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The record is polled every 25 ms until it appears, and "" is returned once the deadline
  // passes.
  while (access(record.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return ReadHostFile(record);
}


