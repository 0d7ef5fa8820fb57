// Files that a copy writes under a name of its own beside the target, where
// the file system has no unnamed files (FUSE, NFS, SMB). Until the copy puts
// such a file in place or removes it, whatever ends the process first
// removes it: exit() called by a library (the window library does so when
// the display is lost) or a signal whose action ends the process. A signal
// that is ignored or has a handler of its own is left as it is.
#pragma once

namespace partialfiles {

// Watches `name` in the open folder `folder`, written through the open
// descriptor `file`; returns what to give to the calls below, or -1 when too
// many are watched at once (that one is not). The cleanup closes the file
// before it removes the name: a FUSE file system keeps a file whose name goes
// while it is open under a hidden name (.fuse_hidden...) until it is closed,
// which an ending process may never get to. The descriptor's number stays
// taken (it then stands for /dev/null), so a copy still running on another
// thread writes nowhere and closes only what is its own.
int Watch(int folder, const char* name, int file);
// The copy is about to close the file itself. False when the cleanup has
// taken the descriptor already (the process is ending): the file is gone.
bool TakeBack(int watch);
// The copy has put the file in place or removed it itself.
void Forget(int watch);

}  // namespace partialfiles
