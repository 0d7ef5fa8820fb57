// Files that a copy writes under a name of its own beside the target, where
// the file system has no unnamed files (FUSE, NFS, SMB). Until the copy puts
// such a file in place or removes it, whatever ends the process first
// removes it: exit() called by a library (the window library does so when
// the display is lost) or a signal whose action ends the process. A signal
// that is ignored or has a handler of its own is left as it is.
#pragma once

namespace partialfiles {

// Watches `name` in the open folder `folder`; returns what to give to
// Forget, or -1 when too many are watched at once (that one is not).
int Watch(int folder, const char* name);
// The copy has put the file in place or removed it itself.
void Forget(int watch);

}  // namespace partialfiles
