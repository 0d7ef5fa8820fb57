// Folders this process created, held open for the rest of its life. A call on
// a path inside one of them works in that very folder through the held
// descriptor, never through a link or another folder that took the name
// later; and it fails (ERROR_PATH_NOT_FOUND) once the name no longer leads to
// the held folder, so nothing is ever written outside it by name.
#pragma once

#include <optional>
#include <string>

#include "platform/abi/wintypes.h"

namespace held {

// Creates the host folder `host` as a new folder: made under a unique name in
// its parent and renamed into place without replacing anything, so it is
// either ours from the start or not made at all (ERROR_ALREADY_EXISTS, when
// any entry of that name exists, a link or a file included). Returns
// ERROR_SUCCESS and holds the folder.
DWORD CreateFolder(const std::string& host);

// The folder that holds the last component of `host`, opened: a held folder
// (reached from its descriptor without following links) when `host` lies
// inside one, else the parent path opened as it stands. `leaf` receives the
// last component. Returns -1 with `error` set when it cannot be opened or a
// held folder's name now leads elsewhere. The caller closes the descriptor.
int OpenParent(const std::string& host, std::string& leaf, DWORD& error);

// Removes the empty folder `host`. A held folder is removed only while its
// name still leads to it, and is no longer held afterwards.
DWORD RemoveFolder(const std::string& host);

// Forgets every held folder (the root changed).
void ForgetAll();

}  // namespace held

struct stat;
namespace held {
// The entry `host` as seen from the folder that holds it (see OpenParent):
// a link is followed when it leads somewhere, else described itself. False
// when there is no such entry.
bool StatEntry(const std::string& host, struct stat& st);
}  // namespace held
