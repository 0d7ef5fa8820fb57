// Windows modules decode the picture in the picture host's Windows twin,
// under Wine: which host runs a module is told by its file, the plug-in list
// is asked in its order across both hosts, the library way and the plug-ins
// may run in different hosts, hostile Windows plug-ins end the twin and not
// the window, and without Wine a Windows module is one that cannot load.
// The tests share the Wine prefix of the run (CORVALEN_TEST_WINEPREFIX).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "picture/client/HostClient.h"
#include "tests/picture/PictureSupport.h"
#include "tests/windows/TwinProcesses.h"

namespace {

using namespace picture_test;
namespace fs = std::filesystem;

// What the fixture plug-ins decode: the Windows ones a 3 x 2 picture of one
// colour, the native one a 4 x 2 picture whose first pixel is red.
constexpr unsigned kBlue = 0x2060C0;
constexpr unsigned kGreen = 0x20A040;
constexpr unsigned kNativeRed = 0xFF0000;

std::string Twin(const char* name) { return std::string(TWIN_FIXTURES_DIR) + "/" + name + ".spi"; }

class TwinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("CORVALEN_TEST_WINEPREFIX"), nullptr) << "run through ctest: the prefix is its fixture's";
    picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(3000);
    picture::DefaultHostSettings().memoryLimit = size_t{768} << 20;
  }
  void TearDown() override {
    installer_.DestroyForm();
    EXPECT_EQ(picture::HostClient::Ahead(), nullptr);
    // Every native host, bridge and twin this test saw is gone, reaped too.
    for (pid_t pid : hosts_) EXPECT_TRUE(ProcessGone(pid)) << "process " << pid << " is left";
    // Nor is any twin under Wine (its command line names this test's
    // installer folder); Wine's own server and services may stay a while.
    EXPECT_EQ(TwinsOf(fs::path(installer_.InDist("x")).parent_path().string()), 0);
    picture::DefaultHostSettings() = saved_;
  }

  TFrameForm& MakeForm(const std::vector<std::string>& plugins) {
    TFrameForm& form = installer_.MakeForm();
    form.Panel2->SetWidth(600);
    form.Panel2->SetHeight(400);
    ListPlugins(form, plugins);
    Remember();
    return form;
  }

  void Show(const std::string& name) {
    ShowNow(installer_.Form(), name);
    Remember();
  }

  // The sample product's seven library modules, 32-bit Windows DLLs that
  // decode JPEG through the Windows Imaging Component.
  void AddWindowsLibrary() {
    for (const char* name : {"ImgCom3.dll", "ImgScan3.dll", "ImgEtc3.dll", "ImgFile3.dll", "ImgDsp3.dll",
                             "ImgCut3.dll", "ImgTiff3.dll"}) {
      installer_.AddModule(std::string(WINDOWS_SAMPLE_DIR) + "/" + name, name);
    }
  }

  TBitmap* Target() { return installer_.Form().Image1->Picture()->Bitmap(); }

  std::vector<std::string> TwinBlamed() {
    std::vector<std::string> blamed;
    if (picture::HostClient* twin = installer_.Form().PictureHost->TwinIfMade()) {
      for (const std::string& path : twin->BlamedModules()) blamed.push_back(fs::path(path).filename());
    }
    return blamed;
  }

  void Remember() {
    if (!installer_.Form().PictureHost) return;
    if (pid_t pid = installer_.Form().PictureHost->HostPid()) hosts_.insert(pid);
    if (picture::HostClient* twin = installer_.Form().PictureHost->TwinIfMade(); twin && twin->HostPid() != 0) {
      hosts_.insert(twin->HostPid());
    }
  }

  const picture::HostSettings saved_ = picture::DefaultHostSettings();
  Installer installer_;
  std::set<pid_t> hosts_;
};

struct OrderCase {
  const char* name;
  std::vector<std::string> plugins;
  int width;
  unsigned colour;
  bool twinStarted;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class TwinOrderTest : public TwinTest, public ::testing::WithParamInterface<OrderCase> {};

// Which host runs a plug-in is told by its file, not its name, and the list
// order decides across both hosts: the first plug-in that supports the file
// decodes it, wherever it runs.
TEST_P(TwinOrderTest, FirstSupportingPluginInListOrderDecodes) {
  installer_.AddModule(Twin("twin_good_blue"), "Blue.spi");
  installer_.AddModule(Twin("twin_good_green"), "Green.dll");
  installer_.AddModule(Twin("twin_decline"), "Declines.spi");
  installer_.AddModule(FIXTURE_SPI_FIXED_PATH, "Native.spi");
  installer_.AddModule(FIXTURE_SPI_DECLINE_PATH, "NativeDeclines.spi");
  installer_.WriteDist("Nothing.spi", "neither ELF nor a Windows image");
  installer_.WriteDist("pic.gif", MakeGif(8, 8));
  MakeForm(GetParam().plugins);
  Show("pic.gif");
  EXPECT_EQ(Target()->Width(), GetParam().width);
  EXPECT_EQ(PixelAt(Target(), 0, 0), GetParam().colour);
  EXPECT_EQ(installer_.Form().PictureHost->TwinIfMade() != nullptr, GetParam().twinStarted);
  EXPECT_EQ(TwinBlamed(), std::vector<std::string>{});
}

const OrderCase kOrders[] = {
    {"WindowsFirst", {"Blue.spi", "Native.spi"}, 3, kBlue, true},
    {"NativeFirst", {"Native.spi", "Blue.spi"}, 4, kNativeRed, true},
    {"WindowsAfterDecliners", {"NativeDeclines.spi", "Declines.spi", "Nothing.spi", "Green.dll", "Native.spi"}, 3,
     kGreen, true},
    {"NativeBetweenWindowsDecliners", {"Declines.spi", "Native.spi", "Blue.spi"}, 4, kNativeRed, true},
    {"OnlyNative", {"NativeDeclines.spi", "Nothing.spi", "Native.spi"}, 4, kNativeRed, false},
};
INSTANTIATE_TEST_SUITE_P(Lists, TwinOrderTest, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The Windows imaging library decodes a JPEG in the twin and sizes Image1.
TEST_F(TwinTest, WindowsLibraryShowsTheJpeg) {
  AddWindowsLibrary();
  installer_.WriteWork("day.jpg", MakeJpeg(64, 48));
  MakeForm({});
  Show("day.jpg");
  EXPECT_EQ(Target()->Width(), 64);
  EXPECT_EQ(Target()->Height(), 48);
}

// The library way in one host and the plug-ins in the other, in one
// ShowPicture: the library fails on a file it cannot read, the plug-in of
// the other host decodes it.
TEST_F(TwinTest, WindowsLibraryThenNativePlugin) {
  AddWindowsLibrary();
  installer_.AddModule(FIXTURE_SPI_FIXED_PATH, "Native.spi");
  installer_.WriteWork("day.jpg", "no JPEG at all");
  installer_.WriteDist("day.jpg", "no JPEG at all");
  MakeForm({"Native.spi"});
  Show("day.jpg");
  EXPECT_EQ(Target()->Width(), 4);
  EXPECT_EQ(PixelAt(Target(), 0, 0), kNativeRed);
}

TEST_F(TwinTest, NativeLibraryThenWindowsPlugin) {
  installer_.AddFakeLibrary();
  installer_.AddModule(Twin("twin_good_blue"), "Blue.spi");
  installer_.WriteWork("day.jpg", "no picture of the stand-in library");
  installer_.WriteDist("day.jpg", "no picture of the stand-in library");
  MakeForm({"Blue.spi"});
  Show("day.jpg");
  EXPECT_EQ(Target()->Width(), 3);
  EXPECT_EQ(PixelAt(Target(), 0, 0), kBlue);
}

// Hostile Windows plug-ins before a good one, in one ShowPicture: those that
// end or freeze the twin, or fault in DllMain (which Wine's loader catches),
// are blamed and the request goes on in a fresh twin; those whose fault the
// twin's guard catches are simply passed by, and so are those whose DllMain
// returns FALSE, also after a fault it handled itself; one that opens the
// picture by name meets the file held without sharing. The good one's
// picture shows.
TEST_F(TwinTest, HostilePluginsBeforeAGoodOneHideNothing) {
  const std::vector<std::pair<std::string, std::string>> plugins = {
      {"InitCrash.spi", "twin_init_crash"}, {"InitFalse.spi", "twin_init_false"},
      {"InitProbe.spi", "twin_init_probe"}, {"InitExit.spi", "twin_init_exit"},
      {"Crash.spi", "twin_crash"},          {"Raise.spi", "twin_raise"},
      {"Hang.spi", "twin_hang"},            {"Greedy.spi", "twin_greedy"},
      {"ByName.spi", "twin_open_by_name"},  {"Good.spi", "twin_good_blue"}};
  std::vector<std::string> order;
  for (const auto& [name, fixture] : plugins) {
    installer_.AddModule(Twin(fixture.c_str()), name);
    order.push_back(name);
  }
  installer_.WriteDist("pic.gif", MakeGif(8, 8));
  MakeForm(order);
  Show("pic.gif");
  EXPECT_EQ(Target()->Width(), 3);
  EXPECT_EQ(PixelAt(Target(), 0, 0), kBlue);
  EXPECT_EQ(TwinBlamed(), (std::vector<std::string>{"InitCrash.spi", "InitExit.spi", "Hang.spi", "Greedy.spi"}));
  // A blamed plug-in is not asked again: the next picture comes at once.
  Show("pic.gif");
  EXPECT_EQ(PixelAt(Target(), 0, 0), kBlue);
  EXPECT_EQ(TwinBlamed().size(), 4u);
}

// A plug-in that declared support decides: its failure in GetPicture ends
// the plug-in way, in the twin as in the native host.
TEST_F(TwinTest, PluginThatFailsAfterDeclaringSupportDecides) {
  installer_.AddModule(Twin("twin_picture_fail"), "Fails.spi");
  installer_.AddModule(Twin("twin_good_blue"), "Good.spi");
  installer_.WriteDist("pic.gif", MakeGif(8, 8));
  MakeForm({"Fails.spi", "Good.spi"});
  Show("pic.gif");
  EXPECT_EQ(Target()->Width(), 0);
  EXPECT_EQ(TwinBlamed(), std::vector<std::string>{});
}

// Without Wine on the machine a Windows plug-in is one that cannot load: no
// twin starts, and the native plug-in after it decodes the picture.
TEST_F(TwinTest, WithoutWineWindowsModulesCannotLoad) {
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (fs::path(installer_.InWork("")).string() + ":/nonexistent").c_str(), 1);
  installer_.AddModule(Twin("twin_good_blue"), "Blue.spi");
  installer_.AddModule(FIXTURE_SPI_FIXED_PATH, "Native.spi");
  installer_.WriteDist("pic.gif", MakeGif(8, 8));
  MakeForm({"Blue.spi", "Native.spi"});
  Show("pic.gif");
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(Target()->Width(), 4);
  EXPECT_EQ(PixelAt(Target(), 0, 0), kNativeRed);
  EXPECT_EQ(installer_.Form().PictureHost->TwinIfMade(), nullptr);
}

// Ending the form while Wine still starts the twin bound ahead (a first
// start prepares the prefix) does not wait for Wine: the twin, which has run
// nothing of a module yet, is ended at once. A stand-in bridge that never says it is up
// takes the twin's place; were the ending to wait for it, the hour-long start
// limit would outlast the test's.
TEST(TwinStart, EndingDoesNotWaitForWinesStart) {
  Installer installer;
  for (const char* name : {"ImgCom3.dll", "ImgScan3.dll", "ImgEtc3.dll", "ImgFile3.dll", "ImgDsp3.dll",
                           "ImgCut3.dll", "ImgTiff3.dll"}) {
    installer.AddModule(std::string(WINDOWS_SAMPLE_DIR) + "/" + name, name);
  }
  const std::string stuck = installer.InWork("stuck-bridge");
  std::ofstream(stuck) << "#!/bin/sh\nexec sleep 3600\n";
  fs::permissions(stuck, fs::perms::owner_all);
  picture::HostSettings settings = picture::DefaultHostSettings();
  settings.twinBridge = stuck;
  settings.startLimit = std::chrono::hours(1);
  picture::HostClient client(settings);
  client.BindAhead(fs::path(installer.InDist("x")).parent_path().string());
  ASSERT_NE(client.TwinIfMade(), nullptr);
  const pid_t twin = client.TwinIfMade()->HostPid();
  ASSERT_NE(twin, 0);
  client.Release();
  EXPECT_TRUE(ProcessGone(twin));
  EXPECT_TRUE(ProcessGone(client.HostPid()));
}

}  // namespace
