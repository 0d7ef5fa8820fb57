// What the user sees of the window layer while the program works: the whole
// window paints again whenever the status line changes and during a long
// copy, input that arrives meanwhile is discarded, and an edit box shows the
// beginning of a long folder.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gui/application/Forms.h"
#include "platform/gui/busy/KeepPainting.h"
#include "platform/system/CopyProgress.h"
#include "tests/support/disturb/CopyDisturbances.h"
#include "platform/system/Files.h"
#include "tests/gui/TestForm.h"
#include "tests/support/TempRoot.h"

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A shown window with a second widget that needs painting and a button.
struct Window {
  Window() {
    top.resize(400, 300);
    other.setGeometry(0, 0, 200, 100);
    button.setGeometry(0, 150, 100, 30);
    QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    top.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    QApplication::processEvents();
  }
  QWidget top;
  QWidget other{&top};
  QPushButton button{"B", &top};
  int clicks = 0;
};

TEST(KeepPainting, PendingPaintsAreDoneAndInputDiscarded) {
  Window w;
  PaintCounter counter(&w.other);
  w.other.update();  // as a box that just closed leaves a hole
  // A click and a key that arrive while the program is busy.
  QApplication::postEvent(&w.button, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QApplication::postEvent(&w.button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  w.button.setFocus();
  QApplication::postEvent(&w.button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
  QApplication::postEvent(&w.button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
  keeppainting::PaintPendingDiscardingInput();
  EXPECT_GE(counter.paints, 1);
  // Nothing of the input is left to act on later either.
  QApplication::processEvents();
  EXPECT_EQ(w.clicks, 0);
}

TEST(KeepPainting, ASlowCopyPaintsTheWindowBetweenItsPieces) {
  TempRoot root;
  // 8 MiB read from a medium of 20 MB/s: more than 400 ms.
  root.WriteFile("C:\\big.bin", std::string(8u << 20, 'x'));
  Window w;
  PaintCounter counter(&w.other);
  int requests = 0;
  // Something to paint all the time, as an animated window would have.
  static Window* current = nullptr;
  static int* asked = nullptr;
  current = &w;
  asked = &requests;
  copyprogress::SetListener([] {
    current->other.update();
    ++*asked;
    keeppainting::CopyMadeProgress();
  });
  disturb::SetSlowMedium(20'000'000);
  QApplication::postEvent(&w.button, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QApplication::postEvent(&w.button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  const BOOL copied = CopyFileA("C:\\big.bin", "C:\\copy.bin", CORVALEN_FALSE);
  const int paintsDuringCopy = counter.paints;
  disturb::SetSlowMedium(0);
  keeppainting::DuringCopies();
  EXPECT_TRUE(copied);
  EXPECT_GE(requests, 8);
  // Pieces of 1 MiB take about 50 ms each at this speed; the window paints
  // after most of them.
  EXPECT_GE(paintsDuringCopy, 4);
  QApplication::processEvents();
  EXPECT_EQ(w.clicks, 0);
}

// The form built from the test description, shown.
class ShownForm : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestForm::onCreate = nullptr;
    TTestForm::onResize = nullptr;
    TTestForm::onButton1 = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    QApplication::processEvents();
  }
  void TearDown() override { Application->DestroyForms(); }
  TTestForm* form = nullptr;
};

TEST_F(ShownForm, TheStatusLineRepaintsTheWholeWindow) {
  QTest::qWait(30);  // status texts in quick succession are painted together
  PaintCounter counter(form->Panel1->Widget());
  form->Panel1->Widget()->update();  // as a box that just closed leaves a hole there
  form->Panel5->SetCaption("コピーしています。");
  EXPECT_GE(counter.paints, 1);
}

TEST_F(ShownForm, ALongFolderIsShownFromItsBeginning) {
  const std::string text = "C:\\" + std::string(200, 'L') + "\\Corvalen";
  form->Edit1->SetText(text);
  auto* line = static_cast<QLineEdit*>(form->Edit1->Widget());
  EXPECT_EQ(line->cursorPosition(), 0);
  EXPECT_EQ(form->Edit1->Text(), text);
}

}  // namespace
