// The texts the installation shows, as the tests expect them: kept once.
#pragma once

#include <string>

namespace texts {

inline const std::string kExamining = "プログラムをインストールするフォルダを調べています。";
// Ends with an arrow and a space, so the expected text is only the start of a line that goes on
// after it.
inline const std::string kCopying = "プログラムファイルをコピーしています。==> ";
inline const std::string kCopyFailed = "プログラムファイルのコピーに失敗しました。";
// The same words as kCopyFailed with a further sentence after them, so a test can tell the message
// box's text from the shorter line.
inline const std::string kCopyFailedMessage = "プログラムファイルのコピーに失敗しました。セットアップを中止します。";
inline const std::string kShortcutQuestion = "デスクトップにショートカットを作成しますか？";
inline const std::string kShortcutMaking = "デスクトップにショートカットを作成しています。";
inline const std::string kShortcutFailed = "ショートカットを作成出来ませんでした。";
inline const std::string kDone = "Corvalen のセットアップは、完了しました。";
inline const std::string kReadmeQuestion = "今、リードミーファイルを読みますか？";
// Begins with a space and holds a line break, so it matches only as the tail of a message that has
// other text in front of it; the line break must match the message's exactly.
inline const std::string kCreateQuestion = " はありません。\nこのフォルダーを新しく作成しますか？";
// Like kCreateQuestion and kInUse, this begins with a space and is compared as the part after the
// preceding text.
inline const std::string kCannotCreate = " を作成出来ません。";
inline const std::string kInUse = " はすでに他で使用されています。\nインストールを中止します。";

}  // namespace texts
