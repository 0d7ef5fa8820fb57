// The requests MessageDlg and ShowMessage make, answered by the scripted host.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/gui/boxes/Dialogs.h"
#include "platform/base/Exception.h"
#include "platform/system/Files.h"
#include "tests/support/ScriptedDialogHost.h"

namespace {

// One row of the MessageDlgRequest table. captions, results, defaultButton and escapeButton are
// what the request must hold for the given set of buttons, and results pair with captions position
// by position.
struct DlgCase {
  TMsgDlgButtons buttons;
  std::vector<AnsiString> captions;
  std::vector<int> results;
  int defaultButton;
  int escapeButton;
};

// Names a case by its buttons, so that each test keeps one readable name
// (the default prints the bytes of the struct, heap addresses included).
void PrintTo(const DlgCase& c, std::ostream* os) {
  // Indexed by the button's enum value, so the order here must follow the order of the enum's
  // first four values.
  const char* const names[] = {"Yes", "No", "OK", "Cancel"};
  std::string text;
  for (TMsgDlgBtn b : c.buttons) {
    text += text.empty() ? "" : "+";
    // Any value past the end of names prints as "Other", so a new button kind still gives a
    // readable name instead of reading past the array.
    text += static_cast<std::size_t>(b) < std::size(names) ? names[b] : "Other";
  }
  *os << (text.empty() ? "none" : text);
}

class MessageDlgRequest : public ::testing::TestWithParam<DlgCase> {};

TEST_P(MessageDlgRequest, MakesTheButtonsInTheFixedOrder) {
  const DlgCase& c = GetParam();
  // The text has a Japanese line and a line break, so the check below shows that the text passes
  // through unchanged.
  const BoxRequest r = MakeMessageDlgRequest("フォルダを作成しますか？\n二行目", mtConfirmation, c.buttons);
  EXPECT_EQ(r.kind, BoxKind::Confirmation);
  EXPECT_EQ(r.icon, BoxIcon::Question);
  EXPECT_EQ(r.title, "確認");
  EXPECT_EQ(r.text, "フォルダを作成しますか？\n二行目");
  EXPECT_EQ(r.buttons, c.captions);
  EXPECT_EQ(r.results, c.results);
  EXPECT_EQ(r.defaultButton, c.defaultButton);
  EXPECT_EQ(r.escapeButton, c.escapeButton);
}

const AnsiString kYes = "はい(&Y)", kNo = "いいえ(&N)", kOk = "OK", kCancel = "ｷｬﾝｾﾙ";

// In every row the captions come out as Yes, No, OK, Cancel, whatever order the set was written
// in. The default is OK's position when OK is present, otherwise 0. Escape picks Cancel, else No,
// else OK, else -1. For {mbCancel, mbOK, mbNo, mbYes} that gives default 2 and escape 3. An empty
// set still yields a lone OK.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageDlgRequest,
    ::testing::Values(DlgCase{{mbYes, mbNo}, {kYes, kNo}, {6, 7}, 0, 1},
                      DlgCase{{mbOK}, {kOk}, {1}, 0, 0},
                      DlgCase{{mbYes, mbNo, mbCancel}, {kYes, kNo, kCancel}, {6, 7, 2}, 0, 2},
                      DlgCase{{mbCancel, mbOK, mbNo, mbYes}, {kYes, kNo, kOk, kCancel}, {6, 7, 1, 2}, 2, 3},
                      DlgCase{{mbOK, mbCancel}, {kOk, kCancel}, {1, 2}, 0, 1},
                      DlgCase{{mbNo, mbOK}, {kNo, kOk}, {7, 1}, 1, 0},
                      DlgCase{{mbYes}, {kYes}, {6}, 0, -1},
                      DlgCase{{}, {kOk}, {1}, 0, 0}));

TEST(MessageDlgRequestOther, HalfWidthCancelIsKeptByteForByte) {
  // "ｷｬﾝｾﾙ" in half-width katakana: U+FF77 U+FF6C U+FF9D U+FF7E U+FF99.
  EXPECT_EQ(kCancel, "\xEF\xBD\xB7\xEF\xBD\xAC\xEF\xBE\x9D\xEF\xBD\xBE\xEF\xBE\x99");
}

TEST(MessageDlgRequestOther, OtherButtonsAreRefused) {
  // Buttons outside the four known kinds make the request throw rather than be dropped.
  EXPECT_THROW(MakeMessageDlgRequest("x", mtConfirmation, {mbYes, mbAbort}), Exception);
}

TEST(MessageDlgRequestOther, OtherTypesHaveTheirIcons) {
  EXPECT_EQ(MakeMessageDlgRequest("x", mtError, {mbOK}).icon, BoxIcon::Stop);
  EXPECT_EQ(MakeMessageDlgRequest("x", mtWarning, {mbOK}).icon, BoxIcon::Warning);
  EXPECT_EQ(MakeMessageDlgRequest("x", mtInformation, {mbOK}).icon, BoxIcon::Information);
  EXPECT_EQ(MakeMessageDlgRequest("x", mtCustom, {mbOK}).icon, BoxIcon::None);
}

class DialogCalls : public ::testing::Test {
 protected:
  // The box titles are taken from this path: "SETUP.EXE" is expected to give "Setup".
  void SetUp() override { SetExecutablePath("D:\\SETUP.EXE"); }
  // Clears the path again so that later tests do not inherit the title.
  void TearDown() override { SetExecutablePath(""); }
};

TEST_F(DialogCalls, ShowMessageIsAPlainBoxTitledWithTheApplication) {
  ScriptedDialogHost host;
  host.AnswerDefault();
  ShowMessage("インストールが完了しました。");
  ASSERT_EQ(host.Boxes().size(), 1u);
  const BoxRequest& r = host.Boxes()[0];
  EXPECT_EQ(r.kind, BoxKind::Plain);
  EXPECT_EQ(r.icon, BoxIcon::None);
  EXPECT_EQ(r.title, "Setup");
  EXPECT_EQ(r.text, "インストールが完了しました。");
  EXPECT_EQ(r.buttons, std::vector<AnsiString>{"OK"});
  EXPECT_EQ(r.results, std::vector<int>{mrOk});
  EXPECT_EQ(r.defaultButton, 0);
  EXPECT_EQ(r.escapeButton, 0);
}

TEST_F(DialogCalls, MessageDlgReturnsTheResultOfTheButtonThatClosedIt) {
  ScriptedDialogHost host;
  // Answers are queued and used one per box, in order. AnswerDefault presses the default button,
  // which is Yes at index 0 here. AnswerEscape presses the escape button, which is No for a Yes/No
  // box.
  host.Answer(mrNo);
  host.AnswerDefault();
  host.AnswerEscape();
  host.Answer(mrOk);
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0), mrYes);  // Enter
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0), mrNo);   // Escape
  EXPECT_EQ(MessageDlg("n", mtConfirmation, {mbOK}, 0), mrOk);
  // Each of the four calls is recorded once, so no answer is left unused and no box is shown
  // twice.
  EXPECT_EQ(host.Boxes().size(), 4u);
}

// Hosts nest like a stack: each destructor restores the host that was current when it was built.
TEST_F(DialogCalls, TheScriptedHostRestoresThePreviousHost) {
  DialogHost* before = &CurrentDialogHost();
  {
    ScriptedDialogHost outer;
    {
      ScriptedDialogHost inner;
      EXPECT_EQ(&CurrentDialogHost(), &inner);
    }
    EXPECT_EQ(&CurrentDialogHost(), &outer);
  }
  EXPECT_EQ(&CurrentDialogHost(), before);
  // With no scripted host left, the current host is the Qt one.
  EXPECT_EQ(before, &QtDialogHost());
}

}  // namespace
