// The setup window as a sighted user reads it: every text stands at least
// 4.5:1 against what is behind it, on a light and on a dark desktop palette,
// measured on the painted window; and the focused button shows its focus
// from the first frame, before any key was pressed.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/gui/application/Forms.h"
#include "tests/setup_window/FrameFixture.h"

namespace {

double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text in `area`: its background is the colour most of
// the area has, its text the colour that stands out most from it (the full
// colour of the strokes, not their smoothed edges).
double TextContrast(const QImage& area) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) ++counts[area.pixel(x, y) | 0xFF000000u];
  QRgb background = 0;
  int most = -1;
  for (const auto& [colour, n] : counts) {
    if (n > most) most = n, background = colour;
  }
  double best = 1;
  for (const auto& [colour, n] : counts) best = std::max(best, Contrast(colour, background));
  return best;
}

// A dark desktop, as KDE's dark scheme gives it to Qt.
QPalette DarkDesktop() {
  QPalette p(QColor(0xfc, 0xfc, 0xfc), QColor(0x29, 0x2c, 0x30), QColor(0x40, 0x45, 0x4b), QColor(0x14, 0x15, 0x17),
             QColor(0x23, 0x26, 0x29), QColor(0xfc, 0xfc, 0xfc), QColor(255, 255, 255), QColor(0x14, 0x16, 0x18),
             QColor(0x20, 0x23, 0x26));
  p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
  return p;
}

class Legibility : public FrameTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    desktop_ = QApplication::palette();
    if (GetParam()) QApplication::setPalette(DarkDesktop());
  }
  void TearDown() override {
    QApplication::setPalette(desktop_);
    FrameTest::TearDown();
  }
  QPalette desktop_;
};

TEST_P(Legibility, EveryTextStandsAtLeastFourAndAHalfToOneAgainstItsBackground) {
  std::unique_ptr<TFrameForm> form = LoadFrame();
  form->SetClientWidth(1024);
  form->SetClientHeight(740);
  form->ArrangePanels();
  const QImage window = form->Widget()->grab().toImage();
  struct Row {
    TControl* control;
    int inset;  // leaves out the control's frame
  };
  const Row rows[] = {{form->Label1, 0}, {form->Label2, 0}, {form->Label3, 0}, {form->Label4, 0},
                      {form->Label5, 0}, {form->Label6, 0}, {form->Edit1, 3},  {form->Button1, 4},
                      {form->Button2, 4}, {form->Button3, 4}, {form->Panel5, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control->Name());
    QWidget* w = row.control->Widget();
    const QRect area = QRect(w->mapTo(form->Widget(), QPoint(0, 0)), w->size()).adjusted(row.inset, row.inset, -row.inset, -row.inset);
    const double contrast = TextContrast(window.copy(area));
    std::printf("%s desktop: %s %.2f:1\n", GetParam() ? "dark" : "light", row.control->Name().c_str(), contrast);
    EXPECT_GE(contrast, 4.5);
  }
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkDesktop, Legibility, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

TEST_F(FrameTest, TheFocusedButtonShowsItsFocusFromTheFirstFrame) {
  std::unique_ptr<TFrameForm> form = LoadFrame();
  form->Show();
  form->Widget()->activateWindow();
  QApplication::processEvents();
  QWidget* ok = form->Button1->Widget();
  ok->setFocus(Qt::ActiveWindowFocusReason);  // as the window system gives it at start
  ASSERT_TRUE(ok->hasFocus());
  const QImage focused = ok->grab().toImage();
  form->Edit1->Widget()->setFocus(Qt::MouseFocusReason);
  ASSERT_FALSE(ok->hasFocus());
  const QImage unfocused = ok->grab().toImage();
  EXPECT_NE(focused, unfocused) << "the focused OK button looks like an unfocused one";
  form->Close();
}

}  // namespace
