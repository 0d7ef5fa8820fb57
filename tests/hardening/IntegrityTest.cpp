// The installation against a neighbour who acts while it runs, an ending
// signal in the middle of a file, and special files in the distribution:
// the boxes the user sees, the form closed, nothing written outside this
// run's own folder and no cut file under a final name.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/disturb/Faults.h"
#include "platform/system/Files.h"
#include "platform/system/Interrupt.h"
#include "tests/hardening/HardeningFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace texts;

class IntegrityTest : public HardeningTest {
 protected:
  // A folder outside the destination with the files a hijack would replace.
  std::string MakeVictim() const {
    root_->MakeFolder("C:\\Victim");
    root_->MakeFolder("C:\\Victim\\System");
    root_->WriteFile("C:\\Victim\\Readme.txt", "the victim's own");
    root_->WriteFile("C:\\Victim\\System\\ImgCom3.dll", "the victim's own");
    return root_->Host("C:\\Victim");
  }
};

// While the creation question is open, another program puts an entry at
// DEST: a folder, a link to a folder outside (with System inside it a link to
// a third one), a file. After Yes the run treats DEST as taken: the notice,
// the form closed, and nothing anywhere is changed by the run.
TEST_F(IntegrityTest, DestinationAppearsWhileTheQuestionIsOpen) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dest, const std::string& victim)> appear;
  };
  const Case cases[] = {
      {"folder", [](const std::string& dest, const std::string&) { fs::create_directory(dest); }},
      {"link to a folder",
       [](const std::string& dest, const std::string& victim) {
         fs::remove_all(victim + "/System");
         fs::create_directory(victim + "/Third");
         fs::create_directory_symlink(victim + "/Third", victim + "/System");
         fs::create_directory_symlink(victim, dest);
       }},
      {"file", [](const std::string& dest, const std::string&) { std::ofstream(dest) << "someone's file"; }},
      {"dangling link", [](const std::string& dest, const std::string& victim) { fs::create_symlink(victim + "/none", dest); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string victim = MakeVictim();
    const std::string dest = root_->Host(kDest);
    const std::vector<ExpectedBox> boxes = {Question(kDest + kCreateQuestion, kExamining), Notice(kDest + kInUse)};
    QueueAnswers(*host_, boxes, {mrYes});
    Snapshot during;
    host_->onBox = [&, first = true](const BoxRequest& box) mutable {
      if (first) {
        c.appear(dest, victim);
        during = Shot();
      }
      first = false;
      (void)box;
    };

    form_->Button1->Click();

    ExpectBoxes(*host_, boxes);
    EXPECT_TRUE(form_->Closed());
    EXPECT_EQ(ChangesOutside(during, Shot(), ""), std::vector<std::string>{});
  }
}

// Between the creation of DEST and of System, DEST is moved away and its name
// becomes a link to a folder outside. System and Temp are not made through
// the link, nothing is copied anywhere, the run says DEST cannot be made.
TEST_F(IntegrityTest, DestinationSwappedBeforeItsSubfolders) {
  for (const char* level : {"\\System", "\\Temp"}) {
    SCOPED_TRACE(level);
    TearDown();
    SetUp();
    const std::string victim = MakeVictim();
    const std::string dest = root_->Host(kDest);
    const std::string moved = root_->Host("C:\\Moved");
    Snapshot during;
    fault::Rule swap{"CreateDirectoryA", 1, std::string(kDest) + level};
    swap.failCall = false;
    swap.action = [&] {
      fs::rename(dest, moved);
      fs::create_directory_symlink(victim, dest);
      during = Shot();
    };
    fault::Add(swap);
    const std::vector<ExpectedBox> boxes = {Question(kDest + kCreateQuestion, kExamining), Plain(kDest + kCannotCreate)};
    QueueAnswers(*host_, boxes, {mrYes});

    form_->Button1->Click();

    ExpectBoxes(*host_, boxes);
    EXPECT_TRUE(form_->Closed());
    // Only the run's own folder (now under another name) may have changed.
    EXPECT_EQ(ChangesOutside(during, Shot(), "drive_c/Moved"), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_symlink(dest));
    fault::Clear();
  }
}

// Two runs on the same root both pass the existence test: the second to make
// the folder is told that it is in use.
TEST_F(IntegrityTest, SecondSetupOnTheSameFolderIsRefused) {
  host_->onBox = [&, first = true](const BoxRequest&) mutable {
    if (first) {
      EXPECT_TRUE(CreateDirectoryA(kDest, nullptr));  // the other Setup wins
    }
    first = false;
  };
  const std::vector<ExpectedBox> boxes = {Question(kDest + kCreateQuestion), Notice(kDest + kInUse)};
  QueueAnswers(*host_, boxes, {mrYes});
  form_->Button1->Click();
  ExpectBoxes(*host_, boxes);
  EXPECT_TRUE(form_->Closed());
  EXPECT_EQ(TreeOf(kDest), Tree{});
}

// An ending signal in the middle of a file: that file is gone, the files
// before it are whole, no other box comes, the form closes and the program's
// exit status tells the signal.
TEST_F(IntegrityTest, EndingSignalDuringTheCopy) {
  struct Case {
    int signal;
    std::string name;
  };
  for (const Case& c : {Case{SIGTERM, "Kxopr.txt"}, Case{SIGINT, "ImgDsp3.dll"}, Case{SIGHUP, "GifView.spi"}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Snapshot before = Shot();
    fault::Rule rule{"CopyFileA", 0, c.name};
    rule.signalAtBytes = 20;
    rule.signal = c.signal;
    fault::Add(rule);
    const std::vector<ExpectedBox> boxes = {Question(kDest + kCreateQuestion, kExamining)};
    QueueAnswers(*host_, boxes, {mrYes});

    form_->Button1->Click();

    ExpectBoxes(*host_, boxes);
    EXPECT_TRUE(form_->Closed());
    EXPECT_EQ(interrupt::Interrupted(), c.signal);
    EXPECT_EQ(interrupt::ExitStatus(0), 128 + c.signal);
    const Snapshot after = Shot();
    EXPECT_EQ(ChangesOutside(before, after, Rel(kDest)), std::vector<std::string>{});
    EXPECT_EQ(Below(after, Rel(kDest)), Installed(IndexOf(c.name)));
    // Outside an installation the signals keep their usual action.
    struct sigaction now = {};
    sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    fault::Clear();
  }
}

// A signal that was ignored when the program started (nohup) stays ignored
// during the copy: the installation goes on to its end and the signal is
// still ignored afterwards.
TEST_F(IntegrityTest, AnIgnoredSignalStaysIgnoredDuringTheCopy) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TearDown();
    SetUp();
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, &before);
    fault::Rule rule{"CopyFileA", 0, "Kxopr.txt"};
    rule.signalAtBytes = 20;
    rule.signal = signal;
    fault::Add(rule);
    for (int a : {mrYes, mrNo, mrNo, mrOk}) host_->Answer(a);

    form_->Button1->Click();

    ASSERT_EQ(host_->Boxes().size(), 4u);
    EXPECT_EQ(host_->Boxes()[3].text, kDone);
    EXPECT_EQ(interrupt::Interrupted(), 0);
    EXPECT_EQ(Below(Shot(), Rel(kDest)), Installed(CopyOrder().size()));
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(signal, &before, nullptr);
    fault::Clear();
  }
}

// A plug-in that is a named pipe, a link to a device, a socket or a folder:
// the copy fails at that name at once, without waiting, and nothing of it
// is left in System.
TEST_F(IntegrityTest, SpecialFilesAmongThePlugins) {
  struct Case {
    const char* what;
    std::function<void(const std::string& host)> make;
  };
  const Case cases[] = {
      {"named pipe", [](const std::string& host) { ASSERT_EQ(mkfifo(host.c_str(), 0644), 0); }},
      {"link to /dev/zero", [](const std::string& host) { fs::create_symlink("/dev/zero", host); }},
      {"socket",
       [](const std::string& host) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         ASSERT_LT(host.size(), sizeof address.sun_path);
         host.copy(address.sun_path, host.size());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       }},
      {"folder", [](const std::string& host) { fs::create_directory(host); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string name = kPlugins[0];
    const std::string source = root_->Host(std::string(kDistFolder) + "\\" + DistFile(name));
    fs::remove(source);
    c.make(source);
    const Snapshot before = Shot();
    const Snapshot after = RunToCopyFailure();
    EXPECT_EQ(ChangesOutside(before, after, Rel(kDest)), std::vector<std::string>{});
    EXPECT_EQ(Below(after, Rel(kDest)), Installed(IndexOf(name)));
  }
}

}  // namespace
