// What a screen reader says of the setup window. The window's visible
// caption is one blank, the browse button says "...", and the picture and
// the status line are drawn, not written: each gets a Japanese name here.
// The destination box is named by its label (FocusControl in the form's
// description).
#include "platform/text/FixedText.h"
#include "setup_window/Frame.h"

void TFrameForm::DescribeForAssistiveTechnology() {
  SetAccessibleName(TX("Corvalen Version 2.20 セットアップ"));
  // The status line's caption is its name and its text; every new caption
  // (each stage, each file copied) is announced.
  Panel5->SetStatusBar(true);
  Button3->SetAccessibleName(TX("参照"));
  // What the button opens: the folder browser, under this title.
  Button3->SetAccessibleDescription(TX("フォルダを選択して下さい。"));
  Image1->SetAccessibleName(TX("ようこそ画像"));
  Image1->SetAccessibleDescription(TX("曜日ごとに替わる Corvalen の画像"));
}
