// The destination check and the folder tree: refuse a destination that is
// already taken, ask before creating a missing one, then create it with its
// System and Temp subfolders.
#include <cstring>

#include "install/Entries.h"
#include "platform/abi/wintypes.h"
#include "platform/gui/boxes/Dialogs.h"
#include "platform/system/Files.h"
#include "platform/text/FixedText.h"
#include "setup_window/Frame.h"

namespace {

// The existence test and the removals take their path through one MAX_PATH
// buffer, like the ANSI calls they stand for. A path that does not fit with its
// terminating zero is not copied at all: false.
class PathBuffer {
 public:
  bool Set(const AnsiString& path) {
    if (path.size() >= MAX_PATH || path.find('\0') != AnsiString::npos) return false;
    std::memcpy(bytes_, path.c_str(), path.size() + 1);
    return true;
  }
  const char* c_str() const { return bytes_; }

 private:
  char bytes_[MAX_PATH] = {};
};

// The box for a destination that is taken already (the answer is not
// examined), and the message for one that cannot be made.
void ShowTaken(const AnsiString& dest) {
  MessageDlg(dest + TX(" はすでに他で使用されています。\nインストールを中止します。"), mtConfirmation, {mbOK}, 0);
}
void ShowCannotMake(const AnsiString& dest) { ShowMessage(dest + TX(" を作成出来ません。")); }

void RemoveFolder(const AnsiString& path) {
  PathBuffer buffer;
  if (buffer.Set(path)) RemoveDirectoryA(buffer.c_str());
}

// A destination whose whole tree (DEST\System being its longest folder) cannot
// be made with paths shorter than MAX_PATH, or that holds a zero byte, is
// refused before anything is looked at or created.
bool FitsFolderTree(const AnsiString& dest) {
  return dest.find('\0') == AnsiString::npos && dest.size() + std::strlen(kSystemSubfolder) < MAX_PATH;
}

// Where the last level of a folder path starts: the byte after its last
// separator at position 5 or later (whole characters only), or 0 when every
// separator lies in the first four bytes.
size_t LastLevelStart(const AnsiString& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    if (path[i] == '\\' && i >= 4) start = i + 1;
  }
  return start;
}

}  // namespace

// DEST's last level must be made by this run: the levels above it are made
// as needed, then DEST itself with one call that fails when any entry of that
// name exists by then (a folder, a file or a link that appeared while the
// question was open).
TFrameForm::Made TFrameForm::MakeOwnFolder(const AnsiString& dest) {
  AnsiString work = dest;
  if (LastCharIsBackslash(work)) work.pop_back();
  if (work.size() + 1 < 5) return Made::Failed;  // a drive root or less: no level to make
  const size_t start = LastLevelStart(work);
  if (start > 0 && !ForceFolders(work.substr(0, start - 1))) return Made::Failed;
  if (CreateDirectoryA(work.c_str(), nullptr) != 0) return Made::Created;
  return GetLastError() == ERROR_ALREADY_EXISTS ? Made::Taken : Made::Failed;
}

bool TFrameForm::PrepareDestination(const AnsiString& dest) {
  if (!FitsFolderTree(dest)) {
    ShowCannotMake(dest);
    return false;
  }

  PathBuffer buffer;
  buffer.Set(dest);
  if (EntryAt(buffer.c_str()) != Entry::None) {
    ShowTaken(dest);
    return false;
  }

  if (MessageDlg(dest + TX(" はありません。\nこのフォルダーを新しく作成しますか？"), mtConfirmation, {mbYes, mbNo}, 0) !=
      mrYes) {
    return false;
  }

  const AnsiString system = dest + kSystemSubfolder;
  const AnsiString temp = dest + kTempSubfolder;
  const Made made = MakeOwnFolder(dest);
  if (made == Made::Taken) {
    // Another program took the name while the question was open.
    ShowTaken(dest);
    return false;
  }
  if (made == Made::Created) {
    if (!ForceFolders(system)) {
      RemoveFolder(dest);
    } else if (!ForceFolders(temp)) {
      RemoveFolder(system);
      RemoveFolder(dest);
    } else {
      return true;
    }
  }
  ShowCannotMake(dest);
  return false;
}

// Creates every missing level of `path`. The levels are the prefixes that end
// before a separator at byte position 5 or later (so a drive root "X:\" is
// never a level); a trailing separator is added when missing. The scan walks
// whole characters: the second byte of a double-byte character is never taken
// for a separator. True when at least one level was handled and each one is
// now a folder; the first level that is a file or cannot be made stops the
// scan with false. Nothing made here is removed.
bool TFrameForm::ForceFolders(const AnsiString& path) {
  AnsiString work = path;
  if (!LastCharIsBackslash(work)) work += '\\';

  bool done = false;
  size_t i = 0;
  while (i < work.size()) {
    const auto byte = static_cast<unsigned char>(work[i]);
    // The last byte is always the closing separator, never a trailing byte.
    if (IsLeadByte(byte) && i + 1 < work.size() - 1) {
      i += 2;
      continue;
    }
    if (byte == '\\' && i >= 4) {
      const AnsiString level = work.substr(0, i);
      switch (EntryAt(level.c_str())) {
        case Entry::Folder: done = true; break;
        case Entry::File: done = false; break;
        case Entry::None: done = CreateDirectoryA(level.c_str(), nullptr) != 0; break;
      }
      if (!done) break;
    }
    ++i;
  }
  return done;
}
