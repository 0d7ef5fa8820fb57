// The window's life: the entry runs it, Cancel closes it, and destroying it
// unloads the imaging library once.
#include <signal.h>

#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "app/Entry.h"
#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "platform/gui/application/Forms.h"
#include "tests/setup_window/FrameFixture.h"

namespace {

// How many of the library's modules the picture host holds.
int LoadedLibraryModules(TFrameForm* form) {
  // The host answers one request at a time: the picture on its way first.
  form->PictureDecoder->Settle();
  const picturehost::BindingReport report = form->PictureHost->Describe();
  int loaded = 0;
  for (const std::string& module : report.loadedModules) loaded += module.empty() ? 0 : 1;
  return loaded;
}

// The seven modules of the imaging library, beside the installer.
void PutImagingLibraryInto(const TempRoot& root, const std::string& folder) {
  for (const char* module : {IMAGING_MODULE_FILES}) {
    const std::filesystem::path from(module);
    std::filesystem::copy_file(from, root.Host(folder + "\\" + from.filename().string()));
  }
}

// Counts how often the form's OnDestroy runs.
class CountingFrame : public TFrameForm {
 public:
  explicit CountingFrame(TApplication* owner) : TFrameForm(owner) {
    std::function<void()> inner = OnDestroy;
    OnDestroy = [inner] {
      ++destroyed;
      inner();
    };
  }
  static inline int destroyed = 0;
};

TEST_F(FrameTest, CancelRightAfterStartEndsTheEntryWithZero) {
  PutImagingLibraryInto(*root_, "C:\\dist");
  std::optional<int> modulesWhileOpen;
  bool shown = false;
  pid_t host = 0;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(FrameForm, nullptr);
    modulesWhileOpen = LoadedLibraryModules(FrameForm);
    host = FrameForm->PictureHost->HostPid();
    shown = FrameForm->Widget()->isVisible();
    FrameForm->Button2->Click();
  });
  const int code = RunSetup();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(modulesWhileOpen, 7);
  // The picture host ended with the form, reaped too.
  EXPECT_NE(host, 0);
  EXPECT_TRUE(kill(host, 0) == -1 && errno == ESRCH);
  EXPECT_EQ(FrameForm, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FrameTest, ClosingEndsRunAndDestroyingRunsFormDestroyOnce) {
  PutImagingLibraryInto(*root_, "C:\\dist");
  CountingFrame::destroyed = 0;
  CountingFrame* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(LoadedLibraryModules(form), 7);
  QTimer::singleShot(0, [&] { form->Button2->Click(); });
  Application->Run();
  EXPECT_TRUE(form->Closed());
  // Closing alone leaves the form and its library in place.
  EXPECT_EQ(CountingFrame::destroyed, 0);
  EXPECT_EQ(LoadedLibraryModules(form), 7);
  const pid_t host = form->PictureHost->HostPid();
  Application->DestroyForms();
  EXPECT_EQ(CountingFrame::destroyed, 1);
  // The library went with its host.
  EXPECT_NE(host, 0);
  EXPECT_TRUE(kill(host, 0) == -1 && errno == ESRCH);
  Application->DestroyForms();
  EXPECT_EQ(CountingFrame::destroyed, 1);
}

}  // namespace
