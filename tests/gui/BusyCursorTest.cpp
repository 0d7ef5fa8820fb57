// The wait cursor while a button's handler works, the normal cursor over
// every box it opens, nothing left behind; a click while a handler works
// does nothing.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <vector>

#include "platform/gui/boxes/Dialogs.h"
#include "platform/base/Exception.h"
#include "platform/gui/application/Forms.h"
#include "platform/gui/boxes/ShellBrowse.h"

namespace {

// The pointer's shape now: the override cursor's, or none.
int CursorNow() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c != nullptr ? static_cast<int>(c->shape()) : -1;
}

class CursorRecordingHost : public DialogHost {
 public:
  int ShowBox(const BoxRequest&) override {
    seen.push_back(CursorNow());
    return mrYes;
  }
  std::optional<AnsiString> BrowseForFolder(const AnsiString&, void*) override {
    seen.push_back(CursorNow());
    return std::nullopt;
  }
  std::vector<int> seen;
};

TEST(BusyCursor, WaitCursorWhileAHandlerWorksNormalOverItsBoxes) {
  CursorRecordingHost host;
  SetDialogHost(&host);
  TForm form("Form");
  TButton button(&form, "Button");
  std::vector<int> inHandler;
  int clicks = 0;
  button.SetOnClick([&] {
    ++clicks;
    inHandler.push_back(CursorNow());
    MessageDlg("?", mtConfirmation, {mbYes, mbNo}, 0);
    ShowMessage("!");
    BROWSEINFOA info{};
    SHBrowseForFolderA(&info);
    inHandler.push_back(CursorNow());
    button.Click();  // a second click meanwhile is dropped
    throw Exception("failed");  // the error box, too, shows the normal cursor
  });

  button.Click();
  SetDialogHost(nullptr);

  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(inHandler, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor}));
  EXPECT_EQ(host.seen, (std::vector<int>{Qt::ArrowCursor, Qt::ArrowCursor, Qt::ArrowCursor, Qt::ArrowCursor}));
  EXPECT_EQ(CursorNow(), -1) << "an override cursor was left behind";
  // Once the handler has returned, the button works again.
  button.SetOnClick([&] { ++clicks; });
  button.Click();
  EXPECT_EQ(clicks, 2);
}

}  // namespace
