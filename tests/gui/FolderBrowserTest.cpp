// The folder browser as the user meets it: its Japanese texts, the tree from
// the desktop through the computer to every drive of the root and its
// folders, and choosing or cancelling with the keyboard alone.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/boxes/Dialogs.h"
#include "platform/gui/boxes/FolderBrowser.h"
#include "platform/system/Root.h"
#include "tests/support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// Runs `act` on the browser as soon as its exec() shows it.
void WhenBrowserShown(std::function<void(QDialog*)> act, int turns = 0) {
  QTimer::singleShot(0, [act, turns] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->objectName() == folderbrowser::kObjectName) {
      act(static_cast<QDialog*>(modal));
    } else if (turns < 1000) {
      WhenBrowserShown(act, turns + 1);
    } else {
      ADD_FAILURE() << "no folder browser appeared";
    }
  });
}

std::vector<QString> Texts(const QTreeWidgetItem* item) {
  std::vector<QString> texts;
  for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0));
  return texts;
}

// A root with drives C:, D:, Z: and a fourth, E:, mapped to a folder of its own.
class FolderBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root.Path() + "/drive_e");
    fs::create_directory_symlink("../drive_e", root.Path() + "/dosdevices/e:");
    WinRoot::Reset();
    root.MakeFolder("C:\\Pick");
    root.MakeFolder("C:\\apps");
    root.MakeFolder("C:\\.hidden");
    root.WriteFile("C:\\file.txt", "not a folder\n");
    root.MakeFolder("C:\\Pick\\Inner");
  }
  void TearDown() override { WinRoot::Reset(); }

  TempRoot root;
};

TEST_F(FolderBrowser, ShowsTheDesktopTheComputerEveryDriveAndFoldersOnly) {
  QString windowTitle, caption;
  std::vector<QString> top, computer, driveC, buttons;
  bool modal = false;
  WhenBrowserShown([&](QDialog* dialog) {
    windowTitle = dialog->windowTitle();
    modal = dialog->windowModality() == Qt::ApplicationModal;
    caption = dialog->findChild<QLabel*>()->text();
    for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) buttons.push_back(b->text());
    auto* tree = dialog->findChild<QTreeWidget*>();
    QTreeWidgetItem* desktop = tree->topLevelItem(0);
    top = {desktop->text(0)};
    computer = Texts(desktop->child(0));
    top.push_back(desktop->child(0)->text(0));
    QTreeWidgetItem* c = desktop->child(0)->child(0);
    c->setExpanded(true);
    driveC = Texts(c);
    dialog->reject();
  });
  EXPECT_FALSE(QtDialogHost().BrowseForFolder("フォルダを選択して下さい。", nullptr).has_value());
  EXPECT_EQ(windowTitle, "フォルダの参照");
  EXPECT_EQ(caption, "フォルダを選択して下さい。");
  EXPECT_TRUE(modal);
  EXPECT_EQ(top, (std::vector<QString>{"デスクトップ", "マイ コンピュータ"}));
  EXPECT_EQ(computer, (std::vector<QString>{"ローカル ディスク (C:)", "ローカル ディスク (D:)", "ローカル ディスク (E:)",
                                            "ローカル ディスク (Z:)"}));
  // Folders only, hidden ones left out, sorted without regard to case.
  EXPECT_EQ(driveC, (std::vector<QString>{"apps", "Pick", "Program Files"}));
  EXPECT_EQ(buttons.size(), 2u);
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "OK"), buttons.end());
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "キャンセル"), buttons.end());
}

// The keys a user presses from the start (the desktop is the current item),
// and what the browser answers.
TEST_F(FolderBrowser, KeyboardAloneChoosesAFolderOrAnItemWithoutPathOrCancels) {
  struct Case {
    std::vector<Qt::Key> keys;
    std::optional<AnsiString> answer;
  } cases[] = {
      // Down to the computer, down to C:, open it, down to apps, Pick; Enter.
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
       AnsiString("C:\\Pick")},
      // Into Pick and its folder.
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down,
        Qt::Key_Return},
       AnsiString("C:\\Pick\\Inner")},
      // The second drive, D:.
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, AnsiString("D:\\")},
      // The desktop and the computer have no path.
      {{Qt::Key_Return}, AnsiString()},
      {{Qt::Key_Down, Qt::Key_Return}, AnsiString()},
      {{Qt::Key_Down, Qt::Key_Escape}, std::nullopt},
  };
  for (const Case& c : cases) {
    WhenBrowserShown([&c](QDialog* dialog) {
      QWidget* focus = dialog->focusWidget();
      ASSERT_NE(focus, nullptr);
      for (Qt::Key key : c.keys) QTest::keyClick(dialog->focusWidget(), key);
    });
    EXPECT_EQ(QtDialogHost().BrowseForFolder("t", nullptr), c.answer);
  }
}

}  // namespace
