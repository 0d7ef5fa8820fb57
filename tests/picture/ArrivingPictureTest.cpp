// Pictures that arrive while the window goes on: ShowPicture and the form's
// creation return without waiting for a module, the picture is applied when
// its host answers, a later picture supersedes one still on its way, an
// error from an arriving picture reaches the error box, and ending the form
// never waits for a module.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "tests/picture/PictureSupport.h"
#include "tests/support/ScriptedDialogHost.h"

namespace {

using namespace picture_test;
namespace fs = std::filesystem;

// Long enough that a test which waited for it would be ended by ctest.
constexpr auto kNever = std::chrono::hours(1);

class ArrivingPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = picture::DefaultHostSettings(); }
  void TearDown() override {
    installer_.DestroyForm();
    picture::DefaultHostSettings() = saved_;
  }

  // A form whose plug-ins are `plugins` in this order, with pic.gif in the
  // installer's folder and the stand-in library beside them.
  TFrameForm& MakeForm(const std::vector<std::pair<std::string, const char*>>& plugins) {
    installer_.AddFakeLibrary();
    for (const auto& [name, path] : plugins) installer_.AddModule(path, name);
    installer_.WriteDist("pic.gif", MakeGif(8, 8));
    TFrameForm& form = installer_.MakeForm();
    form.Panel2->SetWidth(600);
    form.Panel2->SetHeight(400);
    std::vector<std::string> names;
    for (const auto& [name, path] : plugins) names.push_back(name);
    ListPlugins(form, names);
    return form;
  }
  TBitmap* Target(TFrameForm& form) { return form.Image1->Picture()->Bitmap(); }

  picture::HostSettings saved_;
  Installer installer_;
};

// A plug-in that never returns holds its host, not the window: ShowPicture
// returns with the picture still on its way, and when the time limit has
// ended that host, the next plug-in's picture arrives.
TEST_F(ArrivingPictureTest, ShowPictureReturnsWhileAModuleHangs) {
  picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(1500);
  TFrameForm& form = MakeForm({{"Hang.spi", FIXTURE_HOSTILE_HANG_PATH}, {"Good.spi", FIXTURE_SPI_FIXED_PATH}});

  form.ShowPicture("pic.gif");
  EXPECT_TRUE(form.PictureDecoder->Busy());
  EXPECT_EQ(Target(form)->Width(), 0);

  form.PictureDecoder->Settle();
  EXPECT_FALSE(form.PictureDecoder->Busy());
  EXPECT_EQ(Target(form)->Width(), 4);
  EXPECT_EQ(PixelAt(Target(form), 0, 0), 0xFF0000u);
  EXPECT_EQ(form.Image1->Width(), 4);
  ASSERT_EQ(form.PictureHost->BlamedModules().size(), 1u);
  EXPECT_EQ(fs::path(form.PictureHost->BlamedModules()[0]).filename(), "Hang.spi");
}

// The arriving picture is applied by the message loop, as an event is
// handled: the window's thread runs it, and fits Image1 into the panel.
TEST_F(ArrivingPictureTest, TheMessageLoopAppliesThePictureWhenItArrives) {
  TFrameForm& form = MakeForm({{"Good.spi", FIXTURE_SPI_FIXED_PATH}});
  form.ShowPicture("pic.gif");
  while (form.PictureDecoder->Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_EQ(Target(form)->Width(), 4);
  EXPECT_EQ(form.Image1->Left(), (600 - 4) / 2);
  EXPECT_EQ(form.Image1->Top(), (400 - 2) / 2);
}

// A later picture supersedes one still on its way, whether the later one
// is decoded at once (a bitmap) or in the hosts: nothing of the earlier one
// is applied, even once its host has answered.
TEST_F(ArrivingPictureTest, ALaterPictureSupersedesOneOnItsWay) {
  for (const bool laterIsBitmap : {true, false}) {
    SCOPED_TRACE(laterIsBitmap ? "a bitmap after it" : "a library picture after it");
    picture::DefaultHostSettings().timeLimit = std::chrono::milliseconds(1500);
    TFrameForm& form = MakeForm({{"Hang.spi", FIXTURE_SPI_HANG_PATH}, {"Good.spi", FIXTURE_SPI_FIXED_PATH}});
    installer_.WriteWork("pic.bmp", MakeBmp(6, 5));
    installer_.WriteWork("pic.jpg", FakeLibraryPicture(20, 10));

    form.ShowPicture("pic.gif");
    // The earlier request is in its host, inside the hanging plug-in.
    while (CountOf("IsSupported") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    form.ShowPicture(laterIsBitmap ? "pic.bmp" : "pic.jpg");
    form.PictureDecoder->Settle();
    // Whatever the earlier request's host posted is handled too.
    QCoreApplication::processEvents();

    EXPECT_EQ(Target(form)->Width(), laterIsBitmap ? 6 : 20);
    EXPECT_EQ(form.Image1->Width(), laterIsBitmap ? 6 : 20);
    // The earlier request stopped where it was superseded: the plug-in
    // after the hanging one was never asked.
    EXPECT_EQ(CountOf("IsSupported"), 1);
    EXPECT_EQ(CountOf("GetPicture"), 0);
    installer_.DestroyForm();
    ClearEvents();
  }
}

// A bitmap that cannot be made is an error of ShowPicture's, which the
// message loop reports as it reports an event handler's: in the error box.
TEST_F(ArrivingPictureTest, AnErrorFromAnArrivingPictureGoesToTheErrorBox) {
  installer_.AddModule(FIXTURE_SPI_HUGE_PATH, "huge.spi");
  installer_.WriteDist("pic.gif", "anything");
  TFrameForm& form = installer_.MakeForm();
  ScriptedDialogHost boxes;
  boxes.AnswerDefault();
  form.ShowPicture("pic.gif");
  while (form.PictureDecoder->Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].kind, BoxKind::Error);
  EXPECT_EQ(boxes.Pending(), 0u);
}

// Neither the form's creation nor its end waits for a module: a library
// module that stops the host while it binds, and a plug-in that never
// returns, under a time limit no test would outlast. The host goes with the
// form.
TEST_F(ArrivingPictureTest, NeitherTheFormsCreationNorItsEndWaitsForAModule) {
  for (const bool inBind : {true, false}) {
    SCOPED_TRACE(inBind ? "stopped in the bind" : "hanging in a plug-in");
    picture::DefaultHostSettings().timeLimit = kNever;
    if (inBind) installer_.AddModule(FIXTURE_HOSTILE_LOADER_LOCK_PATH, "ImgCom3.dll");
    installer_.AddModule(FIXTURE_HOSTILE_HANG_PATH, "Hang.spi");
    installer_.WriteDist("pic.gif", MakeGif(8, 8));
    TFrameForm& form = installer_.MakeForm();
    form.ShowPicture("pic.gif");
    EXPECT_TRUE(form.PictureDecoder->Busy());
    const pid_t host = installer_.HostPid();
    installer_.DestroyForm();
    EXPECT_TRUE(ProcessGone(host));
  }
}

}  // namespace
