// The application object: title rule, error handling of handlers, form
// creation, the message loop and destruction.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include <gtest/gtest.h>

#include "TestForm.h"
#include "platform/gui/boxes/Dialogs.h"
#include "platform/gui/application/Forms.h"
#include "platform/gui/boxes/Title.h"
#include "platform/system/Files.h"
#include "tests/support/ScriptedDialogHost.h"

namespace {

// Each row pairs an executable path with the title expected from it; only the file name after the
// last backslash counts, so the dot in the folder "a.b" does not cut "MY.SETUP.EXE", which gives
// "My".
struct TitleCase {
  const char* exe;
  const char* title;
};

class TitleRule : public ::testing::TestWithParam<TitleCase> {};

// The rule traced on "D:\setup.exe": cut at the first dot to "setup", keep the first character as
// it is and lower the rest, so a lowercase first letter stays lowercase.
TEST_P(TitleRule, CutsAtTheFirstDotAndLowersAllButTheFirstCharacter) {
  EXPECT_EQ(TitleFromExeName(GetParam().exe), GetParam().title);
}

// ".HIDDEN" cuts at its first character, leaving an empty title, and "SETUP2.EXE" shows that a
// name without a folder and digits pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Table, TitleRule,
                         ::testing::Values(TitleCase{"C:\\dist\\SETUP.EXE", "Setup"},
                                           TitleCase{"D:\\Setup.exe", "Setup"},
                                           TitleCase{"D:\\setup.exe", "setup"},
                                           TitleCase{"C:\\a.b\\MY.SETUP.EXE", "My"},
                                           TitleCase{"Z:\\tmp\\INSTALL", "Install"},
                                           TitleCase{"C:\\x\\.HIDDEN", ""},
                                           TitleCase{"SETUP2.EXE", "Setup2"},
                                           TitleCase{"C:\\dist\\ÄBC.EXE", "Äbc"}));

// Under Shift-JIS a trailing byte in the A-Z range belongs to its character
// and is never lowered.
TEST(TitleRuleShiftJis, LeavesDoubleByteCharactersAlone) {
  // The active code page is shared by the whole process, so it is saved here and restored at the
  // end for the tests that follow.
  const CodePage before = ActiveCodePage();
  SetActiveCodePage(CodePage::Cp932);
  // The byte after lead byte 0x83 lies in the A-Z range but is that character's trail, so it stays
  // as it is, while the single-byte letters after it are lowered.
  EXPECT_EQ(TitleFromExeName("C:\\\x83\x41" "BC.EXE"), "\x83\x41" "bc");         // first character double-byte
  EXPECT_EQ(TitleFromExeName("C:\\X\x83\x41" "B.EXE"), "X\x83\x41" "b");         // one in the middle
  EXPECT_EQ(TitleFromExeName("C:\\\xB1" "BC.EXE"), "\xB1" "bc");                  // single-byte katakana
  // Here the trail byte is the backslash code; read as part of its character, it neither splits
  // the name as a folder separator nor drops the first character.
  EXPECT_EQ(TitleFromExeName("C:\\dist\\\x83\x5C" "FT.EXE"), "\x83\x5C" "ft");    // 0x5C trail is no separator
  SetActiveCodePage(before);
}

class ApplicationTest : public ::testing::Test {
 protected:
  // A fixed executable path makes the name and title predictable, and clearing the hooks keeps a
  // handler from an earlier test from running in this one.
  void SetUp() override {
    SetExecutablePath("C:\\dist\\SETUP.EXE");
    TTestForm::ClearHooks();
  }
  // Destroying the forms leaves no main form behind, so the next test's CreateForm makes a fresh
  // main form.
  void TearDown() override {
    Application->DestroyForms();
    TTestForm::ClearHooks();
    SetExecutablePath("");
  }
  // Every error box has the same shape: a Stop icon, the application's title, and a single OK
  // button that is both the default and the escape button (index 0).
  void ExpectErrorBox(const BoxRequest& box, const std::string& text) {
    EXPECT_EQ(box.kind, BoxKind::Error);
    EXPECT_EQ(box.icon, BoxIcon::Stop);
    EXPECT_EQ(box.title, "Setup");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, std::vector<AnsiString>{"OK"});
    EXPECT_EQ(box.results, std::vector<int>{mrOk});
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_EQ(box.escapeButton, 0);
  }
  // The host records every box the code asks for; a test queues an answer with Answer before an
  // action that is expected to show a box.
  ScriptedDialogHost host;
};

TEST_F(ApplicationTest, ExeNameAndTitleComeFromTheExecutable) {
  EXPECT_EQ(Application->ExeName(), "C:\\dist\\SETUP.EXE");
  EXPECT_EQ(Application->Title(), "Setup");
}

TEST_F(ApplicationTest, ErrorsEscapingAHandlerAreShownAndStopIt) {
  struct Case {
    std::function<void()> raise;
    const char* text;  // nullptr: no box
  };
  // The shown text gets a period appended, an exception of no known type shows "Unknown error.",
  // and EAbort is silent.
  const Case table[] = {
      {[] { throw Exception("Invalid data type for 'ProgramFilesDir'"); }, "Invalid data type for 'ProgramFilesDir'."},
      {[] { throw EOutOfResources("Cannot make a bitmap"); }, "Cannot make a bitmap."},
      {[] { throw std::runtime_error("plain"); }, "plain."},
      {[] { throw 42; }, "Unknown error."},
      {[] { throw EAbort("silent"); }, nullptr},
  };
  for (const Case& c : table) {
    const size_t before = host.Boxes().size();
    bool after = false;
    // An answer is queued only for the cases that must show a box.
    if (c.text != nullptr) host.Answer(mrOk);
    Application->Dispatch([&] {
      c.raise();
      after = true;
    });
    // The throw stops the handler, so the line after it never runs.
    EXPECT_FALSE(after);
    if (c.text == nullptr) {
      EXPECT_EQ(host.Boxes().size(), before);
    } else {
      ASSERT_EQ(host.Boxes().size(), before + 1);
      ExpectErrorBox(host.Boxes().back(), c.text);
    }
  }
  // After all those failures, Dispatch still runs a handler normally.
  bool ran = false;
  Application->Dispatch([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(ApplicationTest, ShowExceptionUsesTheErrorBox) {
  host.Answer(mrOk);
  Application->ShowException(Exception("Form description TFRAMEFORM not found"));
  ASSERT_EQ(host.Boxes().size(), 1u);
  ExpectErrorBox(host.Boxes()[0], "Form description TFRAMEFORM not found.");
}

TEST_F(ApplicationTest, CreateFormRunsOnCreateThenCreatesTheWindow) {
  bool windowDuringCreate = true;
  // OnCreate runs before the window is made, so the hook must see no window yet.
  TTestForm::onCreate = [&](TTestForm& f) { windowDuringCreate = f.WindowCreated(); };
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->creates, 1);
  EXPECT_FALSE(windowDuringCreate);
  EXPECT_TRUE(form->WindowCreated());
  EXPECT_EQ(Application->MainForm(), form);
  EXPECT_EQ(form->resizes, 0);  // no size given yet

  // Only the first form created becomes the main form; a second one does not replace it.
  TTestForm* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), form);
}

TEST_F(ApplicationTest, AnErrorInOnCreateIsShownAndCreationGoesOn) {
  TTestForm::onCreate = [](TTestForm&) { throw Exception("Invalid data type"); };
  host.Answer(mrOk);
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(host.Boxes().size(), 1u);
  ExpectErrorBox(host.Boxes()[0], "Invalid data type.");
  EXPECT_TRUE(form->WindowCreated());
  EXPECT_EQ(Application->MainForm(), form);
}

class BrokenForm : public TForm {
 public:
  // The description sets a property, Bogus, that the form does not have, so loading it throws
  // inside the constructor.
  explicit BrokenForm(TApplication*) : TForm("BrokenForm") { LoadFromText("object F: TF\n  Bogus = 1\nend\n", "BROKEN"); }
};

// An error in the constructor, unlike one in OnCreate, leaves CreateForm, and nothing is left
// behind: no form pointer and no main form.
TEST_F(ApplicationTest, AnErrorInTheConstructorPassesToTheCaller) {
  BrokenForm* form = nullptr;
  EXPECT_THROW(Application->CreateForm(form), Exception);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, RunShowsTheMainFormMaximisedUntilAHandlerClosesIt) {
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  bool maximisedInResize = false;
  // The result is ORed in, so one maximised resize among several is enough.
  TTestForm::onResize = [&](TTestForm& f) { maximisedInResize = maximisedInResize || f.Widget()->isMaximized(); };
  bool afterClose = false;
  TTestForm::onButton1 = [&](TTestForm& f) {
    f.Close();
    afterClose = true;  // the handler runs to its end
  };
  // The click is queued for once Run's message loop has started; before then the form is not yet
  // shown.
  QTimer::singleShot(0, [form] { QTest::mouseClick(form->Button1->Widget(), Qt::LeftButton); });
  Application->Run();
  EXPECT_EQ(form->clicks1, 1);
  EXPECT_TRUE(afterClose);
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(form->Widget()->isVisible());
  EXPECT_GE(form->resizes, 1);
  EXPECT_TRUE(maximisedInResize);
  // The window, frame included, filled the screen.
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  // The frame's extra size is the outer geometry minus the client size, so client plus frame must
  // equal the available screen size.
  const QSize frame = form->Widget()->frameGeometry().size() - form->Widget()->size();
  EXPECT_EQ(QSize(form->seen.back().clientWidth, form->seen.back().clientHeight) + frame, screen);
  EXPECT_EQ(form->seen.back().top, form->seen.back().clientHeight - 28);  // aligned before the handler ran
  EXPECT_EQ(form->seen.back().width, form->seen.back().clientWidth);
  EXPECT_EQ(form->destroys, 0);
  Application->DestroyForms();
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, RunReturnsAtOnceWhenTheFormClosedBefore) {
  TTestForm* form = nullptr;
  // Closing during OnCreate makes Run return at once: the form is never shown and gets no resize.
  TTestForm::onCreate = [](TTestForm& f) { f.Close(); };
  Application->CreateForm(form);
  Application->Run();
  EXPECT_FALSE(form->Widget()->isVisible());
  EXPECT_EQ(form->resizes, 0);
}

TEST_F(ApplicationTest, AnErrorInOnResizeIsShownEachTimeAndTheLoopGoesOn) {
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  // A normal window state keeps Show from maximising, so the one explicit resize below gives
  // exactly the second resize.
  form->SetWindowState(wsNormal);
  TTestForm::onResize = [](TTestForm&) { throw Exception("resize failed"); };
  host.Answer(mrOk);
  // Show causes the first resize, whose error opens the first box; the loop survives it and
  // handles the next resize too.
  form->Show();
  ASSERT_EQ(host.Boxes().size(), 1u);
  host.Answer(mrOk);
  form->Widget()->resize(400, 300);
  ASSERT_EQ(host.Boxes().size(), 2u);
  ExpectErrorBox(host.Boxes()[1], "resize failed.");
  EXPECT_EQ(form->resizes, 2);
}

TEST_F(ApplicationTest, OnDestroyRunsOnceBeforeTheFormsGo) {
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  // Calling DoDestroy twice runs OnDestroy only once.
  form->DoDestroy();
  form->DoDestroy();
  EXPECT_EQ(form->destroys, 1);
  TTestForm* other = nullptr;
  Application->CreateForm(other);
  // DestroyForms runs OnDestroy only for the form that has not run it yet, so the total grows by
  // one.
  const int before = TTestForm::destroyedTotal;
  Application->DestroyForms();
  EXPECT_EQ(TTestForm::destroyedTotal, before + 1);  // only the form that had not run it
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
