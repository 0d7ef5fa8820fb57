// CopyFileA: whole copies, replaced targets, kept modification times, and
// copies that fail without leaving anything half-written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/CopyProgress.h"
#include "tests/support/disturb/CopyDisturbances.h"
#include "tests/support/disturb/Faults.h"
#include "platform/system/Files.h"
#include "platform/system/Interrupt.h"
#include "tests/support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeFolder("C:\\Dist");
    root.MakeFolder("C:\\Dest\\System");
    // Over two of the copy's 1 MiB steps, in a pattern that shows misplaced bytes.
    const std::string line = "abcdefghijklmnopqrstuvw";
    while (big.size() < (2u << 20) + 17) big += line;
    root.WriteFile("C:\\Dist\\Big.jpg", big);
    root.WriteFile("C:\\Dist\\Kx.txt", "the document");
    SetMtime("C:\\Dist\\Kx.txt", 1000000000);
  }

  void SetMtime(const std::string& win, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, root.Host(win).c_str(), times, 0), 0);
  }
  timespec Mtime(const std::string& win) {
    struct stat st = {};
    EXPECT_EQ(stat(root.Host(win).c_str(), &st), 0) << win;
    return st.st_mtim;
  }
  std::set<std::string> Names(const std::string& win) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root.Host(win))) names.insert(entry.path().filename());
    return names;
  }

  TempRoot root;
  fault::Scope faults;
  std::string big;
};

TEST_F(CopyTest, CopiesTheWholeFileAndKeepsItsModificationTime) {
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\Kx.txt", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Kx.txt"), "the document");
  EXPECT_EQ(Mtime("C:\\Dest\\Kx.txt").tv_sec, 1000000000);
  EXPECT_EQ(Mtime("C:\\Dest\\Kx.txt").tv_nsec, 123456789);
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\System\\Big.jpg", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\System\\Big.jpg"), big);
  EXPECT_EQ(Names("C:\\Dest\\System"), (std::set<std::string>{"Big.jpg"}));
}

TEST_F(CopyTest, SourceNamesMatchWithoutCaseAndTargetsKeepTheNameAsWritten) {
  ASSERT_EQ(chdir(root.Host("C:\\Dist").c_str()), 0);
  ASSERT_TRUE(CopyFileA("KX.TXT", "C:\\Dest\\Kx.txt", CORVALEN_FALSE));
  ASSERT_TRUE(CopyFileA("big.JPG", "c:\\dest\\BIG.jpg", CORVALEN_FALSE));
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"BIG.jpg", "Kx.txt", "System"}));
}

TEST_F(CopyTest, AnExistingTargetIsReplacedUnlessTheCallerForbidsIt) {
  root.WriteFile("C:\\Dest\\Kx.txt", "an older, longer document");
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\Kx.txt", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Kx.txt"), "the document");
  EXPECT_EQ(Mtime("C:\\Dest\\Kx.txt").tv_sec, 1000000000);

  root.WriteFile("C:\\Dest\\Kept.txt", "kept");
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\Kept.txt", CORVALEN_TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Kept.txt"), "kept");
  EXPECT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\New.txt", CORVALEN_TRUE));
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"Kept.txt", "Kx.txt", "New.txt", "System"}));
}

TEST_F(CopyTest, FailuresLeaveNoTarget) {
  struct Case {
    const char* source;
    const char* target;
    DWORD error;
  };
  const Case cases[] = {
      {"C:\\Dist\\Missing.txt", "C:\\Dest\\Missing.txt", ERROR_FILE_NOT_FOUND},
      {"C:\\NoDist\\Kx.txt", "C:\\Dest\\Kx.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\Dist", "C:\\Dest\\Dist", ERROR_ACCESS_DENIED},  // a folder is no file
      {"C:\\Dist\\Kx.txt", "C:\\NoDest\\Kx.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\Dist\\Kx.txt", "C:\\Dest\\System", ERROR_ACCESS_DENIED},  // a folder stands there
      {"C:\\Dist\\Kx.txt", "C:\\Dest\\K|x.txt", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CopyFileA(c.source, c.target, CORVALEN_FALSE)) << c.source << " -> " << c.target;
    EXPECT_EQ(GetLastError(), c.error) << c.source << " -> " << c.target;
  }
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"System"}));
  EXPECT_TRUE(Names("C:\\Dest\\System").empty());
}

TEST_F(CopyTest, ACopyThatBreaksOffRemovesItsPartialFile) {
  fault::Add({.call = "CopyFileA", .error = ERROR_DISK_FULL, .failAfterBytes = 1 << 20});
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"System"}));
}

TEST_F(CopyTest, ACopyThatBreaksOffLeavesAnExistingTargetAsItWas) {
  root.WriteFile("C:\\Dest\\Big.jpg", "the previous picture");
  SetMtime("C:\\Dest\\Big.jpg", 1200000000);
  fault::Add({.call = "CopyFileA", .error = ERROR_DISK_FULL, .failAfterBytes = 5});
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Big.jpg"), "the previous picture");
  EXPECT_EQ(Mtime("C:\\Dest\\Big.jpg").tv_sec, 1200000000);
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"Big.jpg", "System"}));
}

// Another program cuts the source while it is copied: the copy fails instead
// of reporting a shortened file as whole, and leaves no target (or the
// earlier one).
TEST_F(CopyTest, ASourceThatShrinksWhileCopiedFailsTheCopy) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "replacing a target" : "a new target");
    root.WriteFile("C:\\Dist\\Big.jpg", big);
    if (earlier) root.WriteFile("C:\\Dest\\Big.jpg", "the previous picture");
    fault::Add({.call = "CopyFileA", .shrinkSourceAt = (1 << 20) + 3});
    EXPECT_FALSE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    fault::Clear();
    EXPECT_EQ(root.ReadFile("C:\\Dist\\Big.jpg"), big.substr(0, (1 << 20) + 3));
    if (earlier) {
      EXPECT_EQ(root.ReadFile("C:\\Dest\\Big.jpg"), "the previous picture");
      EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"Big.jpg", "System"}));
    } else {
      EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"System"}));
    }
  }
}

// Names are matched without regard to case also in a folder that was just
// written to and then changed by another program: a target that another
// program made meanwhile is replaced, not doubled by a second spelling.
TEST_F(CopyTest, ATargetMadeByAnotherProgramIsFoundWithoutCase) {
  for (int i = 0; i < 20; ++i) {
    const std::string name = "C:\\Dest\\System\\Plugin" + std::to_string(i) + ".spi";
    ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", name.c_str(), CORVALEN_FALSE));
  }
  root.WriteFile("C:\\Dest\\System\\LATE.SPI", "made by another program");
  fs::rename(root.Host("C:\\Dest\\System\\Plugin3.spi"), root.Host("C:\\Dest\\System\\MOVED.SPI"));
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\System\\late.spi", CORVALEN_FALSE));
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\System\\moved.spi", CORVALEN_FALSE));
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\System\\plugin3.SPI", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\System\\LATE.SPI"), "the document");
  const std::set<std::string> names = Names("C:\\Dest\\System");
  EXPECT_EQ(names.size(), 22u);
  EXPECT_EQ(names.count("LATE.SPI") + names.count("MOVED.SPI") + names.count("plugin3.SPI"), 3u);
}

TEST_F(CopyTest, AFaultFiltersOnEitherPathAndCanFailBeforeWriting) {
  fault::Add({.call = "CopyFileA", .pathContains = "\\System\\", .error = ERROR_ACCESS_DENIED});
  EXPECT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\Kx.txt", CORVALEN_FALSE));
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\System\\Kx.txt", CORVALEN_FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  fault::Clear();
  fault::Add({.call = "CopyFileA", .nth = 1, .pathContains = "Dist\\Kx", .error = ERROR_DISK_FULL});
  EXPECT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\System\\Kx.txt", CORVALEN_FALSE));
  EXPECT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\System\\Kx.txt", CORVALEN_FALSE));
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"Big.jpg", "Kx.txt", "System"}));
}

TEST_F(CopyTest, CopiesBetweenFileSystemsThroughABuffer) {
  struct stat tmp, shm;
  if (stat("/dev/shm", &shm) != 0 || stat(root.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  char pattern[] = "/dev/shm/corvalen-copy-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string winFolder = "Z:" + std::string(pattern);
  for (char& c : winFolder) {
    if (c == '/') c = '\\';
  }
  // Both ways across, every byte through the buffer: the kernel refuses to
  // copy between file systems.
  const long long buffered = disturb::BytesThroughBuffer();
  EXPECT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", (winFolder + "\\Big.jpg").c_str(), CORVALEN_FALSE));
  EXPECT_TRUE(CopyFileA((winFolder + "\\Big.jpg").c_str(), "C:\\Dest\\Back.jpg", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Back.jpg"), big);
  EXPECT_EQ(disturb::BytesThroughBuffer() - buffered, 2 * static_cast<long long>(big.size()));
  fs::remove_all(pattern);
}

// With a listener (the window), a copy whose pieces are slow goes on on a
// thread of its own, and the listener is called on the caller's thread also
// while a piece hangs there. Failures reach the caller as on one thread.
// Copies at the page cache's speed stay on the caller's thread.
class CopyWithListenerTest : public CopyTest {
 protected:
  void SetUp() override {
    CopyTest::SetUp();
    caller = std::this_thread::get_id();
    calls = 0;
    callsElsewhere = 0;
    piecesHere = 0;
    piecesElsewhere = 0;
    callsWhileStalled = -1;
    callsAtLastPiece = -1;
    copyprogress::SetListener([] {
      ++calls;
      if (std::this_thread::get_id() != caller) ++callsElsewhere;
    });
  }
  void TearDown() override {
    copyprogress::SetListener(nullptr);
    disturb::SetPieceHook(nullptr);
  }

  // Counts where each piece was copied; a piece on the caller's thread takes
  // 25 ms, as from a slow medium.
  static void SlowHere() {
    if (std::this_thread::get_id() == caller) {
      ++piecesHere;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } else {
      ++piecesElsewhere;
    }
    callsAtLastPiece = calls.load();
  }

  static inline std::thread::id caller;
  static inline std::atomic<int> calls{0};
  static inline std::atomic<int> callsElsewhere{0};
  static inline std::atomic<int> piecesHere{0};
  static inline std::atomic<int> piecesElsewhere{0};
  static inline std::atomic<int> callsWhileStalled{-1};
  static inline std::atomic<int> callsAtLastPiece{-1};
};

TEST_F(CopyWithListenerTest, AFastCopyStaysOnTheCallersThread) {
  disturb::SetPieceHook([] {
    if (std::this_thread::get_id() != caller) ++piecesElsewhere;
  });
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Big.jpg"), big);
  EXPECT_EQ(piecesElsewhere, 0);
  EXPECT_EQ(calls, 3);  // after each of the three pieces
}

TEST_F(CopyWithListenerTest, APieceThatStallsDoesNotHoldUpTheListener) {
  // The first piece is slow; the second hangs until the caller's thread has
  // heard from the copy three times (or 10 s have passed: then the listener
  // waits behind it).
  disturb::SetPieceHook([] {
    SlowHere();
    if (std::this_thread::get_id() == caller || callsWhileStalled >= 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls < 3 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    callsWhileStalled = calls.load();
  });
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Big.jpg"), big);
  EXPECT_EQ(piecesHere, 1);
  EXPECT_EQ(piecesElsewhere, 2);
  EXPECT_GE(callsWhileStalled, 3);
  EXPECT_EQ(callsElsewhere, 0);
  // The last piece is heard of too.
  EXPECT_GT(calls, callsAtLastPiece);

  // Once the medium proved slow, the next file goes to its own thread at once.
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Again.jpg", CORVALEN_FALSE));
  EXPECT_EQ(root.ReadFile("C:\\Dest\\Again.jpg"), big);
  EXPECT_EQ(piecesHere, 1);
  EXPECT_EQ(piecesElsewhere, 5);
}

TEST_F(CopyWithListenerTest, FailuresReachTheCallerAndLeaveNoTarget) {
  // Each copy's first piece is slow, so the failures come on the copy's own
  // thread.
  disturb::SetPieceHook(&SlowHere);
  fault::Add({.call = "CopyFileA", .pathContains = "Disk", .error = ERROR_DISK_FULL, .failAfterBytes = 1 << 20});
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Disk.jpg", CORVALEN_FALSE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);

  fault::Add({.call = "CopyFileA", .pathContains = "Cut", .shrinkSourceAt = (1 << 20) + 3});
  root.WriteFile("C:\\Dist\\Cut.jpg", big);
  EXPECT_FALSE(CopyFileA("C:\\Dist\\Cut.jpg", "C:\\Dest\\Cut.jpg", CORVALEN_FALSE));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);

  {
    interrupt::InterruptScope scope;
    fault::Rule rule{.call = "CopyFileA", .pathContains = "Signal"};
    rule.signalAtBytes = (1 << 20) + 5;
    rule.signal = SIGTERM;
    fault::Add(rule);
    EXPECT_FALSE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Signal.jpg", CORVALEN_FALSE));
    EXPECT_EQ(GetLastError(), 995u);  // the operation was aborted
    EXPECT_EQ(interrupt::Interrupted(), SIGTERM);
  }
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"System"}));
  EXPECT_EQ(callsElsewhere, 0);
  EXPECT_GE(piecesElsewhere, 3);
}

// A listener that throws while the copy goes on on its own thread: the
// error reaches the caller once that thread has ended, and no target is left.
TEST_F(CopyWithListenerTest, AListenerThatThrowsEndsTheCopyWithoutATarget) {
  copyprogress::SetListener([] {
    if (std::this_thread::get_id() == caller && piecesElsewhere > 0) throw std::runtime_error("listener");
  });
  disturb::SetPieceHook(&SlowHere);
  EXPECT_THROW(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE), std::runtime_error);
  EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"System"}));
}

// A target gets the mode cp gives a new file: the source's permission bits,
// execute bits included, less the creation mask; never more than 0777 less
// the mask, whatever the source shows (0777 on a FAT stick).
TEST_F(CopyTest, TargetsGetTheSourceModeLessTheCreationMask) {
  struct Case {
    mode_t source;
    mode_t mask;
    mode_t expected;
  };
  const Case cases[] = {
      {0777, 022, 0755}, {0777, 077, 0700}, {0755, 002, 0755}, {0644, 022, 0644},
      {0600, 000, 0600}, {0711, 027, 0710}, {04777, 022, 0755}, {0666, 022, 0644},
  };
  const mode_t saved = umask(022);
  for (bool replacing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.source) + " under " + std::to_string(c.mask) + (replacing ? ", replacing" : ""));
      ASSERT_EQ(chmod(root.Host("C:\\Dist\\Kx.txt").c_str(), c.source), 0);
      if (!replacing) fs::remove(root.Host("C:\\Dest\\Kx.txt"));
      umask(c.mask);
      ASSERT_TRUE(CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dest\\Kx.txt", CORVALEN_FALSE));
      umask(022);
      struct stat st = {};
      ASSERT_EQ(stat(root.Host("C:\\Dest\\Kx.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
  }
  umask(saved);
}

// Whatever ends the process while a file is written under a temporary name
// beside its target (a replacement always is; so is every file where the
// file system has no unnamed files) removes that name first: exit() called
// by a library, and each signal whose action ends the process.
enum class Ending { Exit, Abort, Quit, Pipe, User1, Alarm, FileTooBig };
Ending g_ending = Ending::Exit;
void EndHere() {
  switch (g_ending) {
    case Ending::Exit: std::exit(3);
    case Ending::Abort: std::abort();
    case Ending::Quit: raise(SIGQUIT); break;
    case Ending::Pipe: raise(SIGPIPE); break;
    case Ending::User1: raise(SIGUSR1); break;
    case Ending::Alarm: raise(SIGALRM); break;
    case Ending::FileTooBig: raise(SIGXFSZ); break;
  }
}

// What happened to the hidden (temporary) names in a folder, in the order
// the kernel saw it: "closed NAME" when a file written under it was closed
// for the last time, "removed NAME" when the name went.
class HiddenNameEvents {
 public:
  explicit HiddenNameEvents(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_DELETE);
  }
  ~HiddenNameEvents() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return fd_ >= 0; }
  std::vector<std::string> Take() {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        const std::string name = event->len > 0 ? event->name : "";
        if (name.rfind('.', 0) == 0) events.push_back(((event->mask & IN_DELETE) ? "removed " : "closed ") + name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

 private:
  int fd_;
};

TEST_F(CopyTest, WhateverEndsTheProcessLeavesNoTemporaryName) {
  struct Case {
    Ending ending;
    int signal;  // 0: the process exits with 3
  };
  const Case cases[] = {{Ending::Exit, 0},         {Ending::Abort, SIGABRT}, {Ending::Quit, SIGQUIT},
                        {Ending::Pipe, SIGPIPE},   {Ending::User1, SIGUSR1}, {Ending::Alarm, SIGALRM},
                        {Ending::FileTooBig, SIGXFSZ}};
  root.WriteFile("C:\\Dest\\Big.jpg", "the previous picture");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    g_ending = c.ending;
    auto copy = [] {
      disturb::SetPieceHook(&EndHere);
      CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE);
      std::exit(0);  // not reached when the ending works
    };
    HiddenNameEvents events(root.Host("C:\\Dest"));
    ASSERT_TRUE(events.Watching());
    if (c.signal == 0) {
      EXPECT_EXIT(copy(), ::testing::ExitedWithCode(3), "");
    } else {
      EXPECT_EXIT(copy(), ::testing::KilledBySignal(c.signal), "");
    }
    EXPECT_EQ(Names("C:\\Dest"), (std::set<std::string>{"Big.jpg", "System"}));
    // The file was closed before its name went: a FUSE file system keeps a
    // file whose name goes while it is open under a hidden name of its own.
    const std::vector<std::string> seen = events.Take();
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
    const std::string name = seen[0].substr(seen[0].find(' ') + 1);
    EXPECT_EQ(name.rfind(".Big.jpg.", 0), 0u) << name;
    EXPECT_EQ(seen, (std::vector<std::string>{"closed " + name, "removed " + name}));
    EXPECT_EQ(root.ReadFile("C:\\Dest\\Big.jpg"), "the previous picture");
  }
  // Once the copy is over, the signals have their usual action again.
  ASSERT_TRUE(CopyFileA("C:\\Dist\\Big.jpg", "C:\\Dest\\Big.jpg", CORVALEN_FALSE));
  for (int signal : {SIGQUIT, SIGPIPE, SIGUSR1, SIGXFSZ, SIGTERM}) {
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
  }
}

}  // namespace
