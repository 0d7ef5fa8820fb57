// What assistive technology learns of the setup window, through the same
// accessibility interfaces that the AT-SPI bridge reads: roles, names, the
// label relation, the status line's text.
#include <QAccessible>
#include <QWidget>

#include "platform/gui/application/Forms.h"
#include "platform/text/FixedText.h"
#include "tests/setup_window/FrameFixture.h"

namespace {

QAccessibleInterface* Of(TControl* control) { return QAccessible::queryAccessibleInterface(control->Widget()); }

QString Utf8(const char* text) { return QString::fromUtf8(text); }

TEST_F(FrameTest, EveryControlHasARoleAndAJapaneseNameWhereItsTextSaysTooLittle) {
  std::unique_ptr<TFrameForm> form = LoadFrame();
  struct Row {
    TControl* control;
    QAccessible::Role role;
    const char* name;         // UTF-8
    const char* description;  // UTF-8
  };
  const Row rows[] = {
      {form.get(), QAccessible::Window, "Corvalen Version 2.20 セットアップ", ""},
      {form->Panel5, QAccessible::StatusBar, " インストール先がよろしければ、ＯＫ ボタンを押して下さい。", ""},
      {form->Edit1, QAccessible::EditableText, "インストール先フォルダ ", ""},
      {form->Label6, QAccessible::StaticText, "インストール先フォルダ ", ""},
      {form->Button1, QAccessible::Button, "OK", ""},
      {form->Button2, QAccessible::Button, "Cancel", ""},
      {form->Button3, QAccessible::Button, "参照", "フォルダを選択して下さい。"},
      {form->Image1, QAccessible::Graphic, "ようこそ画像", "曜日ごとに替わる Corvalen の画像"},
      {form->Label5, QAccessible::StaticText, "セットアップへようこそ ", ""},
      {form->Panel1, QAccessible::Pane, "", ""},
      {form->Panel4, QAccessible::Pane, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control->Name());
    QAccessibleInterface* a = Of(row.control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), row.role);
    EXPECT_EQ(a->text(QAccessible::Name), Utf8(row.name));
    EXPECT_EQ(a->text(QAccessible::Description), Utf8(row.description));
  }
  // The window's visible caption stays one blank.
  EXPECT_EQ(form->Caption(), " ");
  EXPECT_EQ(form->Widget()->windowTitle(), " ");
  // The picture is an image that describes itself.
  ASSERT_NE(Of(form->Image1)->imageInterface(), nullptr);
  EXPECT_EQ(Of(form->Image1)->imageInterface()->imageDescription(), Utf8("曜日ごとに替わる Corvalen の画像"));
}

TEST_F(FrameTest, TheDestinationBoxIsLabelledByItsCaption) {
  std::unique_ptr<TFrameForm> form = LoadFrame();
  EXPECT_EQ(form->Label6->FocusControl(), form->Edit1);
  const auto labelledBy = Of(form->Edit1)->relations(QAccessible::Label);
  ASSERT_EQ(labelledBy.size(), 1);
  EXPECT_EQ(labelledBy[0].first, Of(form->Label6));
  const auto labels = Of(form->Label6)->relations(QAccessible::Labelled);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first, Of(form->Edit1));
  // Nothing else claims a label.
  EXPECT_TRUE(Of(form->Button3)->relations(QAccessible::Label).isEmpty());
}

// Change events need a running accessibility bridge; the AT-SPI test of the
// whole program hears them. Here: what the bridge reads after a change.
TEST_F(FrameTest, TheStatusBarsNameAndTextFollowItsCaption) {
  std::unique_ptr<TFrameForm> form = LoadFrame();
  form->Panel5->SetCaption(TX("プログラムをインストールするフォルダを調べています。"));
  form->Panel5->SetCaption("Corvan.exe");
  EXPECT_EQ(Of(form->Panel5)->text(QAccessible::Name), "Corvan.exe");
  QAccessibleTextInterface* text = Of(form->Panel5)->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), "Corvan.exe");
  // Another panel is a plain container without text.
  EXPECT_EQ(Of(form->Panel4)->textInterface(), nullptr);
}

}  // namespace
