// The real Qt boxes: icon, title, buttons in order, default and escape
// buttons, place on the screen, font, wrapped text, and the answers of Enter,
// Escape and closing.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "platform/gui/boxes/Dialogs.h"
#include "platform/gui/application/Forms.h"
#include "platform/system/Files.h"

namespace {

// Runs `act` on the modal widget of type W as soon as the event loop of its
// exec() shows it.
template <class W>
void WhenShown(std::function<void(W*)> act, int turns = 0) {
  // The zero-delay timer fires inside the nested event loop of the exec() that MessageDlg blocks
  // in, so `act` runs while the box is up. If the box is not yet the active modal widget, the
  // check queues itself again. After 1000 retries it records a failure without aborting, and the
  // blocked call is left waiting.
  QTimer::singleShot(0, [act, turns] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      act(w);
    } else if (turns < 1000) {
      WhenShown<W>(act, turns + 1);
    } else {
      ADD_FAILURE() << "no modal box appeared";
    }
  });
}

// A copy of what the box showed, taken before it is answered, because the box no longer exists
// once MessageDlg returns.
struct Seen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title, text;
  std::vector<QString> buttons;  // left to right
  QString defaultButton, escapeButton, focused;
  QPoint centre, screenCentre;
  bool modal = false;
};

// Reads everything while the box is still open. Fields whose button or focus widget is missing
// stay as empty strings.
Seen Inspect(QMessageBox* box) {
  Seen s;
  s.icon = box->icon();
  s.title = box->windowTitle();
  s.text = box->text();
  const QList<QAbstractButton*> list = box->buttons();
  std::vector<QAbstractButton*> buttons(list.begin(), list.end());
  // buttons() does not follow the on-screen layout, so the buttons are sorted by the x of their
  // top-left corner mapped into the box's coordinates.
  std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
    return a->mapTo(box, QPoint(0, 0)).x() < b->mapTo(box, QPoint(0, 0)).x();
  });
  for (QAbstractButton* b : buttons) s.buttons.push_back(b->text());
  if (box->defaultButton()) s.defaultButton = box->defaultButton()->text();
  if (box->escapeButton()) s.escapeButton = box->escapeButton()->text();
  if (auto* f = qobject_cast<QAbstractButton*>(box->focusWidget())) s.focused = f->text();
  // frameGeometry includes the window frame, so the whole window must be centred on the primary
  // screen's available area, not just its client area.
  s.centre = box->frameGeometry().center();
  s.screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  s.modal = box->windowModality() == Qt::ApplicationModal;
  return s;
}

// Answers the next box with a key pressed where the focus is.
void AnswerWithKey(Seen& seen, Qt::Key key) {
  // `seen` is captured by reference. The caller's variable is read only after MessageDlg returns,
  // so it outlives the callback.
  WhenShown<QMessageBox>([&seen, key](QMessageBox* box) {
    seen = Inspect(box);
    // The key goes to the focused button, so Return activates whichever button holds the focus;
    // with no focus widget the box itself gets the key.
    QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
    QTest::keyClick(target, key);
  });
}

// One pixel of slack allows for rounding of the two centre points.
void ExpectCentred(const Seen& s) {
  EXPECT_LE(std::abs(s.centre.x() - s.screenCentre.x()), 1);
  EXPECT_LE(std::abs(s.centre.y() - s.screenCentre.y()), 1);
}

const std::vector<QString> kYesNo = {"はい(&Y)", "いいえ(&N)"};

TEST(QtBoxes, EnterAnswersYesInAYesNoQuestion) {
  Seen seen;
  AnswerWithKey(seen, Qt::Key_Return);
  // Yes/No with Return expects mrYes, because Yes is both the default and the focused button.
  EXPECT_EQ(MessageDlg("フォルダを作成しますか？", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.title, "確認");
  EXPECT_EQ(seen.text, "フォルダを作成しますか？");
  EXPECT_EQ(seen.buttons, kYesNo);
  EXPECT_EQ(seen.defaultButton, "はい(&Y)");
  EXPECT_EQ(seen.focused, "はい(&Y)");
  EXPECT_EQ(seen.escapeButton, "いいえ(&N)");
  EXPECT_TRUE(seen.modal);
  ExpectCentred(seen);
}

TEST(QtBoxes, EscapeCountsAsNo) {
  Seen seen;
  AnswerWithKey(seen, Qt::Key_Escape);
  // Escape triggers the escape button, which is No for a Yes/No box.
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  EXPECT_EQ(seen.buttons, kYesNo);
}

// Closing the window answers with the escape button: No when only Yes/No are offered, and Cancel
// once Cancel is among the buttons.
TEST(QtBoxes, ClosingTheBoxCountsAsTheEscapeButton) {
  WhenShown<QMessageBox>([](QMessageBox* box) { box->close(); });
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  WhenShown<QMessageBox>([](QMessageBox* box) { box->close(); });
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo, mbOK, mbCancel}, 0), mrCancel);
}

TEST(QtBoxes, AllFourButtonsInTheirOrderWithOkDefaultAndCancelEscape) {
  Seen seen;
  AnswerWithKey(seen, Qt::Key_Return);
  // The buttons are passed in reverse, but the box lays them out as Yes, No, OK, Cancel. OK
  // becomes the default ahead of Yes, so Return gives mrOk.
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbCancel, mbOK, mbNo, mbYes}, 0), mrOk);
  EXPECT_EQ(seen.buttons, (std::vector<QString>{"はい(&Y)", "いいえ(&N)", "OK", "ｷｬﾝｾﾙ"}));
  EXPECT_EQ(seen.defaultButton, "OK");
  EXPECT_EQ(seen.escapeButton, "ｷｬﾝｾﾙ");
  AnswerWithKey(seen, Qt::Key_Escape);
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbCancel, mbOK, mbNo, mbYes}, 0), mrCancel);
}

TEST(QtBoxes, ClickingAButtonAnswersItsResult) {
  WhenShown<QMessageBox>([](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) {
      // The button is found by its label, which includes the accelerator marker.
      if (b->text() == "いいえ(&N)") QTest::mouseClick(b, Qt::LeftButton);
    }
  });
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
}

class QtPlainBoxes : public ::testing::Test {
 protected:
  // With this executable path the plain boxes are expected to carry the title "Setup". TearDown
  // clears the path so that other tests see none.
  void SetUp() override { SetExecutablePath("C:\\dist\\SETUP.EXE"); }
  void TearDown() override { SetExecutablePath(""); }
};

TEST_F(QtPlainBoxes, ShowMessageHasNoIconAndOneOkForEnterAndEscape) {
  // The box has a single OK button that is both default and escape, so Return and Escape must give
  // the same box.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    Seen seen;
    AnswerWithKey(seen, key);
    ShowMessage("完了しました。");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.title, "Setup");
    EXPECT_EQ(seen.text, "完了しました。");
    EXPECT_EQ(seen.buttons, std::vector<QString>{"OK"});
    EXPECT_EQ(seen.defaultButton, "OK");
    EXPECT_EQ(seen.escapeButton, "OK");
    ExpectCentred(seen);
  }
}

TEST_F(QtPlainBoxes, TheErrorBoxHasTheStopIcon) {
  Seen seen;
  AnswerWithKey(seen, Qt::Key_Return);
  // An exception escaping a dispatched call is shown as an error box. Its message gains a closing
  // period: "Broken value" becomes "Broken value.".
  Application->Dispatch([] { throw Exception("Broken value"); });
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.title, "Setup");
  EXPECT_EQ(seen.text, "Broken value.");
  EXPECT_EQ(seen.buttons, std::vector<QString>{"OK"});
}

TEST(QtBoxes, LongFoldersAreWrappedInsideTheScreenInTheInterfaceFont) {
  // A destination of 245 bytes without blanks, as in the creation question,
  // and a 300-byte one in the failure message.
  const std::string longFolder = "C:\\" + std::string(241, 'L');
  const std::vector<std::string> texts = {
      longFolder + " はありません。\nこのフォルダーを新しく作成しますか？",
      "C:\\" + std::string(296, 'M') + " を作成出来ません。",
  };
  for (const std::string& text : texts) {
    QString shown, family;
    bool wraps = true;
    QRect frame, screen, label;
    int widest = 0;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      family = box->font().family();
      frame = box->frameGeometry();
      screen = box->screen()->availableGeometry();
      auto* textLabel = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(textLabel, nullptr);
      wraps = textLabel->wordWrap();
      label = textLabel->contentsRect();
      const QFontMetrics metrics(textLabel->font());
      // Lines are trimmed before measuring, so blanks left at a break do not count toward the
      // width.
      for (const QString& line : shown.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
      // Escape closes the box so that MessageDlg returns and the loop can go on to the next text.
      QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageDlg(text, mtConfirmation, {mbYes, mbNo}, 0);
    // Every character is shown, in lines that fit the label, in a box that
    // fits the screen.
    EXPECT_EQ(QString(shown).remove('\n'), QString::fromStdString(text).remove('\n'));
    // The first text has one newline of its own and the second has none, so more than two means
    // the long folder was broken into several lines.
    EXPECT_GT(shown.count('\n'), 2);
    EXPECT_FALSE(wraps);
    EXPECT_LE(widest, label.width());
    EXPECT_TRUE(screen.contains(frame)) << frame.width() << "x" << frame.height();
    EXPECT_EQ(family, "IPAPGothic");
  }
}

}  // namespace
