// Modules that no guard inside a process can stop (they end the process,
// never return, or exhaust it) run in the picture host: the window gets its
// answer within the time limit, the module is blamed and never loaded again,
// the next way decodes the picture on the next request, and no host process
// outlives the form. The window's process itself never maps a module.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "picture/client/HostClient.h"
#include "platform/system/Files.h"
#include "tests/picture/PictureSupport.h"

namespace {

using namespace picture_test;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kLimit = std::chrono::milliseconds(1500);
// Starting a host, binding, and a sanitizer build's slower start and end.
constexpr auto kMargin = std::chrono::seconds(6);

struct HostileCase {
  const char* name;
  const char* path;
  // It ends or freezes the host; a stack overflow instead is a fault that
  // the host's guard turns into a failed call, asked again next time.
  bool endsTheHost = true;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase kHostile[] = {
    {"InitCrash", FIXTURE_HOSTILE_INIT_CRASH_PATH}, {"InitExit", FIXTURE_HOSTILE_INIT_EXIT_PATH},
    {"Abort", FIXTURE_HOSTILE_ABORT_PATH},          {"Hang", FIXTURE_HOSTILE_HANG_PATH},
    {"HangAlloc", FIXTURE_HOSTILE_HANG_ALLOC_PATH}, {"Greedy", FIXTURE_HOSTILE_GREEDY_PATH},
    {"Deep", FIXTURE_HOSTILE_DEEP_PATH, false},            {"CloseFds", FIXTURE_HOSTILE_CLOSE_FDS_PATH},
    // Its thread stops the host before the host can say which module it
    // enters next: the module it ran last is blamed.
    {"LoaderLock", FIXTURE_HOSTILE_LOADER_LOCK_PATH},
    // It keeps the window receiving: the deadline holds all the same.
    {"Chatter", FIXTURE_HOSTILE_CHATTER_PATH},
};

class ContainmentTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    picture::DefaultHostSettings().timeLimit = kLimit;
    picture::DefaultHostSettings().memoryLimit = size_t{768} << 20;
  }
  void TearDown() override {
    installer_.DestroyForm();
    EXPECT_EQ(picture::HostClient::Ahead(), nullptr);
    // Every host this test saw is gone, reaped too (a zombie still answers).
    for (pid_t pid : hosts_) EXPECT_TRUE(ProcessGone(pid)) << "host " << pid << " is left";
    picture::DefaultHostSettings() = saved_;
  }

  TFrameForm& MakeForm(const std::vector<std::string>& plugins) {
    TFrameForm& form = installer_.MakeForm();
    Remember();
    form.Panel2->SetWidth(600);
    form.Panel2->SetHeight(400);
    ListPlugins(form, plugins);
    return form;
  }

  // Shows the picture until the fixed plug-in's 4 x 2 picture arrives, at
  // most twice; each call must end within the time limit and a margin.
  int ShowsUntilDecoded(TFrameForm& form, const std::string& name) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
      const auto start = Clock::now();
      ShowNow(form, name);
      const auto took = Clock::now() - start;
      EXPECT_LT(took, kLimit + kMargin) << "attempt " << attempt;
      Remember();
      TBitmap* target = form.Image1->Picture()->Bitmap();
      if (target->Width() == 4 && target->Height() == 2) {
        EXPECT_EQ(PixelAt(target, 0, 0), 0xFF0000u);
        return attempt;
      }
    }
    return 0;
  }

  // A module that ended or froze the host was called at most once, and it
  // alone is blamed for it (the good plug-in decoded without being blamed);
  // a module whose fault the host's guard caught is blamed for nothing.
  void ExpectNotAskedAgain(const std::string& module) {
    std::vector<std::string> blamed;
    for (const std::string& path : installer_.Form().PictureHost->BlamedModules())
      blamed.push_back(fs::path(path).filename());
    if (!GetParam().endsTheHost) {
      EXPECT_EQ(blamed, std::vector<std::string>{});
      return;
    }
    EXPECT_EQ(blamed, std::vector<std::string>{module});
    int asked = 0;
    for (const Event& e : Events()) asked += e.module == module && e.event == "call" ? 1 : 0;
    EXPECT_LE(asked, 1) << module;
  }

  // The hostile module stands in for a library module; with `boundAhead`,
  // the library is bound before the form is made, as the program does.
  void LibraryModuleIsContained(bool boundAhead) {
    installer_.AddFakeLibrary({"ImgFile3.dll"});
    installer_.AddModule(GetParam().path, "ImgFile3.dll");
    installer_.AddModule(FIXTURE_SPI_FIXED_PATH, "Good.spi");
    installer_.WriteWork("pic.jpg", FakeLibraryPicture(30, 20));
    installer_.WriteDist("pic.jpg", FakeLibraryPicture(30, 20));
    if (boundAhead) {
      picture::HostClient::StartAhead(fs::canonical(fs::path(installer_.InDist("pic.jpg")).parent_path()));
      Remember();
    }
    TFrameForm& form = MakeForm({"Good.spi"});

    EXPECT_EQ(ShowsUntilDecoded(form, "pic.jpg"), 1) << "the plug-in did not decode the picture at once";
    // A library module that ended or froze the host counts as missing from
    // now on.
    ShowNow(form, "pic.jpg");
    ExpectNotAskedAgain("ImgFile3.dll");
  }

  void Remember() {
    if (picture::HostClient::Ahead() != nullptr) hosts_.insert(picture::HostClient::Ahead()->HostPid());
    if (installer_.HostPid() != 0) hosts_.insert(installer_.HostPid());
  }

  const picture::HostSettings saved_ = picture::DefaultHostSettings();
  Installer installer_;
  std::set<pid_t> hosts_;
};

TEST_P(ContainmentTest, AsAPluginBeforeAGoodOne) {
  installer_.AddModule(GetParam().path, "Bad.spi");
  installer_.AddModule(FIXTURE_SPI_FIXED_PATH, "Good.spi");
  installer_.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = MakeForm({"Bad.spi", "Good.spi"});

  // The same request goes on without the bad plug-in: the first shows it.
  EXPECT_EQ(ShowsUntilDecoded(form, "pic.gif"), 1) << "the good plug-in did not decode the picture at once";
  // A plug-in that ended or froze the host was asked at most once; a resize
  // does not repeat the damage.
  ShowNow(form, "pic.gif");
  ExpectNotAskedAgain("Bad.spi");
  EXPECT_EQ(GetCurrentDir(), "C:\\work");
}

TEST_P(ContainmentTest, AsALibraryModule) { LibraryModuleIsContained(false); }

// The program binds the library ahead of the form, while its window system
// starts: a module that ends or freezes the host then is blamed just the same.
TEST_P(ContainmentTest, AsALibraryModuleBoundAhead) { LibraryModuleIsContained(true); }

INSTANTIATE_TEST_SUITE_P(Modules, ContainmentTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Hostile plug-ins before a good one, each ending or freezing its host in
// turn: one ShowPicture goes on in a fresh host past each of them, and the
// good plug-in's picture shows; each bad one was asked once and is blamed.
TEST(Containment, HostilePluginsBeforeAGoodOneHideNothing) {
  const picture::HostSettings saved = picture::DefaultHostSettings();
  picture::DefaultHostSettings().timeLimit = kLimit;
  Installer installer;
  const std::vector<std::pair<const char*, const char*>> bad = {{"Crash.spi", FIXTURE_HOSTILE_INIT_CRASH_PATH},
                                                                {"Exit.spi", FIXTURE_HOSTILE_INIT_EXIT_PATH},
                                                                {"Abort.spi", FIXTURE_HOSTILE_ABORT_PATH},
                                                                {"Hang.spi", FIXTURE_HOSTILE_HANG_PATH}};
  std::vector<std::string> order;
  for (const auto& [name, path] : bad) {
    installer.AddModule(path, name);
    order.push_back(name);
  }
  installer.AddModule(FIXTURE_SPI_FIXED_PATH, "Good.spi");
  installer.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = installer.MakeForm();
  form.Panel2->SetWidth(600);
  form.Panel2->SetHeight(400);
  std::vector<std::string> listed = order;
  listed.push_back("Good.spi");
  ListPlugins(form, listed);

  ShowNow(form, "pic.gif");
  TBitmap* target = form.Image1->Picture()->Bitmap();
  EXPECT_EQ(target->Width(), 4);
  EXPECT_EQ(PixelAt(target, 0, 0), 0xFF0000u);
  std::vector<std::string> blamed;
  for (const std::string& path : form.PictureHost->BlamedModules()) blamed.push_back(fs::path(path).filename());
  EXPECT_EQ(blamed, order);
  installer.DestroyForm();
  picture::DefaultHostSettings() = saved;
}

// The window's process holds no module at any time: they are all the host's.
TEST(Containment, TheWindowsProcessMapsNoModule) {
  Installer installer;
  installer.AddRealLibrary();
  installer.AddModule(GIFVIEW_PATH, "GifView.spi");
  installer.WriteWork("pic.jpg", MakeJpeg(64, 48));
  installer.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = installer.MakeForm();
  ShowNow(form, "pic.jpg");
  EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 64);
  ShowNow(form, "pic.gif");
  EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 8);

  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    EXPECT_EQ(line.find(".dll"), std::string::npos) << line;
    EXPECT_EQ(line.find(".spi"), std::string::npos) << line;
  }
}

// A bind sent ahead of the form serves the form's own bind of the same
// folder (the host that received it stays); ahead of a form that binds
// another folder, its host is ended and a new one binds the form's library.
TEST(BindAhead, ServesTheFormsBindOfTheSameFolderOnly) {
  for (const bool sameFolder : {true, false}) {
    SCOPED_TRACE(sameFolder ? "the same folder" : "another folder");
    Installer installer;
    installer.AddRealLibrary();
    installer.WriteWork("pic.jpg", MakeJpeg(64, 48));
    const fs::path dist = fs::canonical(fs::path(installer.InDist("pic.jpg")).parent_path());
    picture::HostClient::StartAhead(sameFolder ? dist.string() : (dist.parent_path() / "elsewhere").string());
    ASSERT_NE(picture::HostClient::Ahead(), nullptr);
    const pid_t ahead = picture::HostClient::Ahead()->HostPid();
    ASSERT_NE(ahead, 0);

    TFrameForm& form = installer.MakeForm();
    if (sameFolder) {
      EXPECT_EQ(installer.HostPid(), ahead);
    } else {
      EXPECT_NE(installer.HostPid(), ahead);
      EXPECT_TRUE(ProcessGone(ahead)) << "the host bound ahead is left";
    }
    EXPECT_EQ(installer.Describe().loadedModules.size(), 7u);
    ShowNow(form, "pic.jpg");
    EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 64);
    const pid_t host = installer.HostPid();
    installer.DestroyForm();
    EXPECT_TRUE(ProcessGone(host));
  }
}

// A plug-in's thread shrinks the host's pixel file once the picture is in
// it, before the host answers: the answer no longer holds, so that picture
// shows nothing, the window's process reads no pixel that is gone, and the
// host that sent it is ended.
TEST(Containment, PixelsShrunkBeforeTheWindowReadsShowNothing) {
  Installer installer;
  installer.AddModule(FIXTURE_SPI_SHRINK_PATH, "Shrink.spi");
  installer.WriteDist("pic.gif", MakeGif(8, 8));
  TFrameForm& form = installer.MakeForm();
  form.Panel2->SetWidth(600);
  form.Panel2->SetHeight(400);
  const pid_t bound = installer.HostPid();
  ASSERT_NE(bound, 0);

  ShowNow(form, "pic.gif");
  EXPECT_EQ(CountOf("GetPicture"), 1);  // the plug-in decoded
  TBitmap* target = form.Image1->Picture()->Bitmap();
  EXPECT_EQ(target->Width(), 0);
  EXPECT_EQ(target->StoredWidth(), 0);
  EXPECT_TRUE(ProcessGone(bound));
  installer.DestroyForm();
}

// A host stopped while idle (SIGSTOP) answers nothing: the next picture
// waits at most the time limit, and ending the form at most its own bound;
// the host is ended either way, and nothing is blamed, as no module ran.
TEST(Containment, AStoppedHostIsEnded) {
  const picture::HostSettings saved = picture::DefaultHostSettings();
  picture::DefaultHostSettings().timeLimit = kLimit;
  for (const bool showAgain : {true, false}) {
    SCOPED_TRACE(showAgain ? "a picture shown" : "the form ended");
    Installer installer;
    installer.AddModule(FIXTURE_SPI_FIXED_PATH, "Good.spi");
    installer.WriteDist("pic.gif", MakeGif(8, 8));
    TFrameForm& form = installer.MakeForm();
    form.Panel2->SetWidth(600);
    form.Panel2->SetHeight(400);
    ShowNow(form, "pic.gif");
    ASSERT_EQ(form.Image1->Picture()->Bitmap()->Width(), 4);
    const pid_t stopped = installer.HostPid();
    ASSERT_NE(stopped, 0);
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);

    if (showAgain) {
      form.Image1->Picture()->Bitmap()->SetSize(0, 0);
      ShowNow(form, "pic.gif");
      EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 0);
      EXPECT_TRUE(ProcessGone(stopped));
      EXPECT_EQ(form.PictureHost->BlamedModules(), std::vector<std::string>{});
      // The next request gets a fresh host, which decodes.
      ShowNow(form, "pic.gif");
      EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 4);
    }
    installer.DestroyForm();
    EXPECT_TRUE(ProcessGone(stopped));
  }
  picture::DefaultHostSettings() = saved;
}

}  // namespace
