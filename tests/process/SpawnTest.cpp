// Starting programs without waiting: where the program is found, what it is
// given, the viewer fallback for Notepad, failures, and no zombies.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/ProgramSearch.h"
#include "platform/process/Spawn.h"
#include "tests/support/disturb/Faults.h"

namespace {

namespace fs = std::filesystem;

// The ids of this process's children, alive or zombie, from /proc.
std::vector<int> ChildrenOfThisProcess() {
  // Scans every numeric entry of /proc and keeps those whose parent id is this process; a zombie
  // keeps its stat file until it is reaped, so it is counted too. When /proc cannot be opened the
  // list comes back empty.
  std::vector<int> children;
  const int self = getpid();
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* e = readdir(proc)) {
    // atoi gives 0 for names that are not numbers, such as "self", so the check below skips them.
    const int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    // A process can end between readdir and the open; the read then fails and that entry is
    // skipped.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold blanks, so read after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // For "42 (a) b) S 7 ..." the text after the last ')' is " S 7 ...", so state reads 'S' and
    // ppid reads 7, whatever blanks or parentheses the name holds.
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == self) children.push_back(pid);
  }
  closedir(proc);
  return children;
}

// Each test runs in a new temporary folder whose "cwd" subfolder becomes the current folder; SetUp
// saves the current folder and PATH and TearDown puts them back, so tests that rewrite PATH do not
// leak into one another.
class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the pattern must be a writable array; on failure the
    // assert ends SetUp before any field is used.
    char pattern[] = "/tmp/spawn-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    oldCwd_ = fs::current_path();
    const char* path = std::getenv("PATH");
    // Whether PATH existed is kept apart from its text, so an unset PATH is restored as unset, not
    // as an empty one.
    hadPath_ = path != nullptr;
    if (hadPath_) oldPath_ = path;
    fs::create_directory(dir_ + "/cwd");
    fs::current_path(dir_ + "/cwd");
    record_ = dir_ + "/record";
    // Set in this process so that every started program inherits both; the mark comes back as the
    // record's third line.
    setenv("SPAWN_TEST_RECORD", record_.c_str(), 1);
    setenv("SPAWN_TEST_MARK", "inherited", 1);
  }
  void TearDown() override {
    fault::Clear();
    // Leaves the temporary folder before it is removed, so the process is not left in a deleted
    // current folder.
    fs::current_path(oldCwd_);
    if (hadPath_) {
      setenv("PATH", oldPath_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
    unsetenv("SPAWN_TEST_RECORD");
    unsetenv("SPAWN_TEST_MARK");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A stand-in program: records its label, its folder, the inherited mark
  // and its arguments, one per line, then renames the record into place so
  // that a reader never sees half of it.
  void WriteProgram(const std::string& path, const std::string& label, bool executable = true) {
    // Creates missing folders, so a case can place a program at "a/tool/x" and thereby make
    // "a/tool" a folder.
    fs::create_directories(fs::path(path).parent_path());
    // The record's lines are label, physical folder (pwd -P), mark, then one line per argument;
    // writing to ".part" and then moving it means the existence check in AwaitRecord only finds a
    // finished file.
    std::ofstream(path) << "#!/bin/sh\n"
                        << "{ echo '" << label << "'; pwd -P; echo \"$SPAWN_TEST_MARK\";"
                        << " for a in \"$@\"; do echo \"$a\"; done; } > \"$SPAWN_TEST_RECORD.part\"\n"
                        << "/bin/mv \"$SPAWN_TEST_RECORD.part\" \"$SPAWN_TEST_RECORD\"\n";
    // 0644 gives a readable file without execute permission, for the case where the search must
    // pass over it.
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
  }

  void SetPath(const std::vector<std::string>& folders) {
    std::string list;
    // An empty folder name gives an empty entry: {"/x", "", "/y"} becomes "/x::/y".
    for (const std::string& f : folders) list += (list.empty() ? "" : ":") + f;
    setenv("PATH", list.c_str(), 1);
  }

  // Waits for the started program's record (bounded) and returns its lines.
  std::vector<std::string> AwaitRecord() {
    // Polls at most 1000 times 10 ms, about ten seconds; if the record never appears the result is
    // empty and the comparison fails instead of hanging.
    for (int i = 0; i < 1000 && !fs::exists(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string dir_;
  std::string record_;
  fs::path oldCwd_;
  std::string oldPath_;
  bool hadPath_ = false;
};

// Both copies differ from the requested name only in letter case; the expected label shows that
// the copy in the current folder wins over the one on PATH.
TEST_F(SpawnTest, StartsNotepadFromTheCurrentFolderWithoutWaiting) {
  WriteProgram(dir_ + "/cwd/Notepad.Exe", "current folder");
  WriteProgram(dir_ + "/bin/NOTEPAD.EXE", "path");
  SetPath({dir_ + "/bin"});

  const intptr_t pid = spawnlp(P_NOWAIT, "NOTEPAD.EXE", "NOTEPAD.EXE", "Readme.txt", nullptr);
  EXPECT_GT(pid, 0);
  EXPECT_TRUE(ChildrenOfThisProcess().empty());  // handed over at once, nothing to reap

  // canonical resolves symbolic links as pwd -P does, so both sides name the folder the same way.
  const std::vector<std::string> expected = {"current folder", fs::canonical(dir_ + "/cwd").string(),
                                             "inherited", "Readme.txt"};
  EXPECT_EQ(AwaitRecord(), expected);
  EXPECT_TRUE(ChildrenOfThisProcess().empty());  // no zombie after it ended either
}

TEST_F(SpawnTest, SearchesThePathInOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> programs;  // relative path, executable
    const char* expectedLabel;
  };
  // Each program's label is its relative path, so the record's first line tells which candidate
  // ran.
  const Case cases[] = {
      {"only in the second folder", {{"b/tool", true}}, "b/tool"},
      {"in both: the first wins", {{"a/tool", true}, {"b/tool", true}}, "a/tool"},
      {"any letter case", {{"a/TOOL", true}, {"b/tool", true}}, "a/TOOL"},
      {"not executable is skipped", {{"a/tool", false}, {"b/tool", true}}, "b/tool"},
      {"a folder of that name is skipped", {{"a/tool/x", true}, {"b/tool", true}}, "b/tool"},
  };
  for (const Case& c : cases) {
    // The previous case's programs and record are removed, otherwise they could decide this case.
    fs::remove_all(dir_ + "/a");
    fs::remove_all(dir_ + "/b");
    fs::remove(record_);
    for (const auto& [rel, executable] : c.programs) WriteProgram(dir_ + "/" + rel, rel, executable);
    // The empty middle entry must not stop the search from reaching b.
    SetPath({dir_ + "/a", "", dir_ + "/b"});
    ASSERT_GT(spawnlp(P_NOWAIT, "tool", "tool", "x y", nullptr), 0) << c.what;
    const std::vector<std::string> record = AwaitRecord();
    // Four lines are label, folder, mark and a single argument, so "x y" was not split at its
    // blank.
    ASSERT_EQ(record.size(), 4u) << c.what;
    EXPECT_EQ(record[0], c.expectedLabel) << c.what;
    EXPECT_EQ(record[3], "x y") << c.what;  // one argument, blank kept
  }
}

TEST_F(SpawnTest, NotepadFoundNowhereOpensTheFileInTheDesktopViewer) {
  WriteProgram(dir_ + "/bin/xdg-open", "viewer");
  SetPath({dir_ + "/bin"});
  // The viewer's record lists only "Readme.txt", so the requested program name is not passed on to
  // it as an argument.
  ASSERT_GT(spawnlp(P_NOWAIT, "notepad.exe", "notepad.exe", "Readme.txt", nullptr), 0);
  const std::vector<std::string> expected = {"viewer", fs::canonical(dir_ + "/cwd").string(),
                                             "inherited", "Readme.txt"};
  EXPECT_EQ(AwaitRecord(), expected);
}

TEST_F(SpawnTest, FailuresReturnMinusOne) {
  WriteProgram(dir_ + "/bin/xdg-open", "viewer");
  SetPath({dir_ + "/bin"});
  // Only Notepad falls back to the viewer.
  errno = 0;
  // A viewer is on PATH here, yet a missing program other than Notepad still fails with ENOENT.
  EXPECT_EQ(spawnlp(P_NOWAIT, "WRITE.EXE", "WRITE.EXE", "Readme.txt", nullptr), -1);
  EXPECT_EQ(errno, ENOENT);
  // A program that cannot be executed.
  { std::ofstream(dir_ + "/cwd/broken") << "#!/nonexistent/interpreter\n"; }
  fs::permissions(dir_ + "/cwd/broken", fs::perms(0755));
  errno = 0;
  // The file is found and executable but its interpreter is missing, and the start reports ENOENT.
  EXPECT_EQ(spawnlp(P_NOWAIT, "broken", "broken", nullptr), -1);
  EXPECT_EQ(errno, ENOENT);
  // Waiting is not offered.
  WriteProgram(dir_ + "/cwd/tool", "tool");
  // P_WAIT is refused with EINVAL although "tool" exists in the current folder.
  EXPECT_EQ(spawnlp(P_WAIT, "tool", "tool", nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  // No viewer on the path either.
  SetPath({dir_ + "/empty"});
  // With neither Notepad nor xdg-open to be found, the fallback fails too and no child process is
  // left.
  EXPECT_EQ(spawnlp(P_NOWAIT, "NOTEPAD.EXE", "NOTEPAD.EXE", "Readme.txt", nullptr), -1);
  EXPECT_TRUE(ChildrenOfThisProcess().empty());
}

TEST_F(SpawnTest, TheFaultSeamStopsTheStart) {
  WriteProgram(dir_ + "/cwd/NOTEPAD.EXE", "current folder");
  fault::Scope scope;
  fault::Rule rule;
  rule.call = "spawnlp";
  rule.pathContains = "NOTEPAD";
  // The rule matches spawnlp calls whose path holds "NOTEPAD"; the start then fails with EACCES
  // and, as the child check shows, no process is created.
  fault::Add(rule);
  EXPECT_EQ(spawnlp(P_NOWAIT, "NOTEPAD.EXE", "NOTEPAD.EXE", "Readme.txt", nullptr), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(ChildrenOfThisProcess().empty());
  // Other names are not affected.
  WriteProgram(dir_ + "/cwd/tool", "tool");
  EXPECT_GT(spawnlp(P_NOWAIT, "tool", "tool", nullptr), 0);
  EXPECT_EQ(AwaitRecord().at(0), "tool");
}

TEST_F(SpawnTest, ManySpawnsLeaveNoChildren) {
  { std::ofstream(dir_ + "/cwd/quick") << "#!/bin/sh\nexit 0\n"; }
  fs::permissions(dir_ + "/cwd/quick", fs::perms(0755));
  // Twenty programs that exit at once; the check right after the loop, with no wait by the test,
  // finds none left as a child or zombie.
  for (int i = 0; i < 20; ++i) ASSERT_GT(spawnlp(P_NOWAIT, "quick", "quick", nullptr), 0);
  EXPECT_TRUE(ChildrenOfThisProcess().empty());
}

TEST(ProgramSearch, SplitSearchPathDropsEmptyEntries) {
  const std::vector<std::string> expected = {"/a", "b", "/c"};
  // Empty entries, between colons and at the end, are dropped while the relative "b" is kept; an
  // empty string gives no entries.
  EXPECT_EQ(process::SplitSearchPath("/a::b:/c:"), expected);
  EXPECT_TRUE(process::SplitSearchPath("").empty());
}

}  // namespace
