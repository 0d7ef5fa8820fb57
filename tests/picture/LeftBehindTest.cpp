// What a module starts ends with the installer, also when it has left the
// host's session and process group: a plug-in that detaches a helper the way
// a daemon does leaves nothing running once its host is ended, whether the
// form ends the host or the plug-in ends it (abort). A program the installer
// starts on purpose (the read-me viewer) is not taken for such a helper.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "picture/client/HostClient.h"
#include "platform/process/Spawn.h"
#include "tests/picture/PictureSupport.h"

namespace {

using namespace picture_test;

struct Stat {
  char state = '?';
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// A process as /proc shows it; nothing once it is gone (reaped).
std::optional<Stat> StatOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  Stat s;
  std::istringstream rest(line.substr(close + 2));
  rest >> s.state >> s.parent >> s.group >> s.session;
  return s;
}

bool Gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

pid_t HelperPid() {
  for (const Event& e : Events()) {
    if (e.event == "helper") return static_cast<pid_t>(e.value);
  }
  return 0;
}

struct HelperCase {
  const char* name;
  const char* path;
  bool endsTheHost;  // abort() after starting the helper
};
void PrintTo(const HelperCase& c, std::ostream* os) { *os << c.name; }

const HelperCase kHelpers[] = {
    {"PluginThatDeclines", FIXTURE_HOSTILE_DAEMON_PATH, false},
    {"PluginThatEndsTheHost", FIXTURE_HOSTILE_DAEMON_ABORT_PATH, true},
};

class LeftBehindTest : public ::testing::TestWithParam<HelperCase> {
 protected:
  void TearDown() override {
    // Should a check have failed, end the helper here by its id.
    if (helper_ > 0 && !Gone(helper_)) kill(helper_, SIGKILL);
  }
  Installer installer_;
  pid_t helper_ = 0;
};

TEST_P(LeftBehindTest, HelperEndsWithTheHost) {
  installer_.AddModule(GetParam().path, "Bad.spi");
  installer_.AddModule(FIXTURE_SPI_FIXED_PATH, "Good.spi");
  installer_.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = installer_.MakeForm();
  form.Panel2->SetWidth(600);
  form.Panel2->SetHeight(400);
  ListPlugins(form, {"Bad.spi", "Good.spi"});
  ShowNow(form, "pic.gif");

  helper_ = HelperPid();
  ASSERT_GT(helper_, 0) << "the plug-in started no helper";
  if (GetParam().endsTheHost) {
    // The host died with the call; ending it ended what it left.
    EXPECT_TRUE(Gone(helper_)) << "helper " << helper_ << " outlived its host";
  } else {
    // Detached for real: running, in a session and group not the host's.
    const auto helper = StatOf(helper_);
    const auto host = StatOf(installer_.HostPid());
    ASSERT_TRUE(helper && host);
    EXPECT_NE(helper->state, 'Z');
    EXPECT_NE(helper->session, host->session);
    EXPECT_NE(helper->group, host->group);
  }

  const pid_t host = installer_.HostPid();
  installer_.DestroyForm();
  if (host > 0) {
    EXPECT_TRUE(Gone(host)) << "host " << host << " outlived the form";
  }
  EXPECT_TRUE(Gone(helper_)) << "helper " << helper_ << " outlived the form";
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftBehindTest, ::testing::ValuesIn(kHelpers),
                         [](const auto& info) { return std::string(info.param.name); });

// A program started on purpose outlives the host's end: it and what it
// starts belong to the system, never to the installer's orphans.
TEST(LeftBehindViewerTest, StartedProgramOutlivesTheHost) {
  Installer installer;
  installer.AddModule(FIXTURE_HOSTILE_DAEMON_PATH, "Bad.spi");
  installer.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = installer.MakeForm();
  ListPlugins(form, {"Bad.spi"});
  ShowNow(form, "pic.gif");
  ASSERT_NE(installer.HostPid(), 0);

  const intptr_t viewer = spawnlp(P_NOWAIT, "sleep", "sleep", "1000", nullptr);
  ASSERT_GT(viewer, 0);
  const auto started = StatOf(static_cast<pid_t>(viewer));
  ASSERT_TRUE(started.has_value());
  EXPECT_NE(started->parent, getpid());

  installer.DestroyForm();
  const auto after = StatOf(static_cast<pid_t>(viewer));
  ASSERT_TRUE(after.has_value());
  EXPECT_NE(after->state, 'Z');
  kill(static_cast<pid_t>(viewer), SIGKILL);
  const pid_t helper = HelperPid();
  EXPECT_TRUE(helper > 0 && Gone(helper));
  if (helper > 0 && !Gone(helper)) kill(helper, SIGKILL);
}

}  // namespace
