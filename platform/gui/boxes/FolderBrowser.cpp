/*
 * Runs a modal Qt dialog whose tree holds desktop, computer and one item per drive. A folder's
 * subfolders are read through foldertree only the first time its item is expanded. Each item keeps
 * its Windows path as raw bytes, so the AnsiString comes back byte for byte. On OK the current
 * item's path is returned; cancelling gives nothing.
 */
#include "platform/gui/boxes/FolderBrowser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/gui/boxes/BoxText.h"
#include "platform/gui/boxes/FolderTree.h"
#include "platform/gui/windowsystem/QtText.h"
#include "platform/text/FixedText.h"

namespace folderbrowser {

const char kObjectName[] = "FolderBrowser";

namespace {

// Each item keeps its Windows path (empty for the desktop and the computer)
// and whether its folders were read yet.
constexpr int kPathRole = Qt::UserRole;
// True once the children were added; items without a path start as read, so expanding them never
// scans the disk.
constexpr int kReadRole = Qt::UserRole + 1;

QTreeWidgetItem* MakeItem(const AnsiString& shown, const AnsiString& path) {
  auto* item = new QTreeWidgetItem(QStringList{ToQString(shown)});
  // Stored as bytes rather than text so that no code-page conversion can change the path; PathOf
  // reverses this exactly.
  item->setData(0, kPathRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  item->setData(0, kReadRole, path.empty());
  // The expand arrow is shown before the folder is read, because whether it has subfolders is not
  // yet known.
  if (!path.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

AnsiString PathOf(const QTreeWidgetItem* item) {
  const QByteArray bytes = item->data(0, kPathRole).toByteArray();
  return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Reads a folder's folders the first time it is opened.
void ReadFolders(QTreeWidgetItem* item) {
  // Marking before reading means a second expansion adds no duplicate children.
  if (item->data(0, kReadRole).toBool()) return;
  item->setData(0, kReadRole, true);
  const AnsiString folder = PathOf(item);
  for (const AnsiString& name : foldertree::Subfolders(folder)) {
    // Folder "C:\" and name "Windows" give the child path "C:\Windows".
    item->addChild(MakeItem(name, foldertree::Join(folder, name)));
  }
  // After the read the arrow stays only if children were found.
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

}  // namespace

std::optional<AnsiString> Browse(QWidget* owner, const AnsiString& title) {
  // Every widget made below has the dialog as parent and is freed with it when Browse returns;
  // tree items are owned by the tree.
  QDialog dialog(owner);
  dialog.setObjectName(kObjectName);
  dialog.setWindowTitle(ToQString(TX("フォルダの参照")));
  dialog.setFont(boxtext::BoxFont());
  dialog.setWindowModality(Qt::ApplicationModal);

  auto* layout = new QVBoxLayout(&dialog);
  auto* caption = new QLabel(ToQString(title), &dialog);
  caption->setTextFormat(Qt::PlainText);
  caption->setWordWrap(true);
  layout->addWidget(caption);

  auto* tree = new QTreeWidget(&dialog);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree->header()->setStretchLastSection(false);
  // Fires on every expansion, including the setExpanded calls below; desktop and computer are
  // already marked read, so those return at once.
  QObject::connect(tree, &QTreeWidget::itemExpanded, ReadFolders);
  layout->addWidget(tree, 1);

  QTreeWidgetItem* desktop = MakeItem(TX("デスクトップ"), AnsiString());
  QTreeWidgetItem* computer = MakeItem(TX("マイ コンピュータ"), AnsiString());
  desktop->addChild(computer);
  // Drives are read again each time the browser opens.
  for (const foldertree::Drive& drive : foldertree::Drives()) computer->addChild(MakeItem(drive.label, drive.root));
  tree->addTopLevelItem(desktop);
  desktop->setExpanded(true);
  computer->setExpanded(true);
  // With the desktop selected at the start, OK without a choice returns "".
  tree->setCurrentItem(desktop);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  buttons->addButton(ToQString(TX("キャンセル")), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  dialog.resize(340, 420);
  tree->setFocus();
  // Cancel, Escape and closing the window all give nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QTreeWidgetItem* chosen = tree->currentItem();
  // With no current item the result is "", the same as for the desktop.
  return chosen != nullptr ? PathOf(chosen) : AnsiString();
}

}  // namespace folderbrowser
