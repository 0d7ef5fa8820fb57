// Keeping what outside modules start from outliving the program. A module in
// a helper process may start processes of its own, and they may leave the
// helper's session and process group (setsid), so neither a process group
// nor a session finds them. Instead this process becomes a child subreaper:
// a process whose parent ends is given to it rather than to init, so
// everything a helper's tree leaves behind stays among this process's
// children, where it can be found and ended.
//
// Once adoption has begun, every child of this process that the platform did
// not start itself is taken for such an orphan. Programs that are to outlive
// the installer (a viewer the user keeps open) are started outside adoption
// (WithoutAdopting), so they and what they start are never given to us.
// Wine's server is never ended here: it is shared with Wine programs that
// are not ours and ends by itself (WineServer.h).
#pragma once

#include <sys/types.h>

#include <functional>

namespace adoption {

// Makes this process the subreaper of its descendants (once; unprivileged),
// and ends the orphans it holds when the process exits through exit().
void Begin();
bool Active();

// Runs `start` with this process's own lock held, so no orphan sweep runs
// meanwhile; `start` names each child it makes with Own before it returns.
void Starting(const std::function<void()>& start);
// A child of this process started on purpose: never taken for an orphan.
void Own(pid_t pid);
void Disown(pid_t pid);

// Ends every process below `root` (not `root` itself): stops them all first,
// so none can start another, then kills them and waits until they are gone.
void EndDescendants(pid_t root);
// Ends, with their descendants, and reaps every child of this process that
// nobody owns: the orphans given to it.
void EndOrphans();

// Runs `start` while processes whose parent ends are not given to this
// process: what it starts, and what those start, belong to the system.
void WithoutAdopting(const std::function<void()>& start);

}  // namespace adoption
