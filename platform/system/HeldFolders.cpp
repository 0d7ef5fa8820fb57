// The held folders: descriptors of the folders this process created.
#include "platform/system/HeldFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/system/Errors.h"

namespace held {
namespace {

// One folder this process made: its host path, a descriptor kept open on it, and the device and
// inode it had when made, by which StillNamed tells whether the path still leads to it.
struct Held {
  std::string host;
  int fd;
  dev_t device;
  ino_t inode;
};

// Guards `folders`; Containing, OpenFolder and Hold expect their caller to hold it.
std::mutex mutex;
std::vector<Held> folders;

// The held folder that is `host` or lies deepest above it.
const Held* Containing(const std::string& host) {
  const Held* best = nullptr;
  for (const Held& h : folders) {
    // A prefix counts only up to a '/' boundary: with "/a/b" held, "/a/b/c" is inside and "/a/bc"
    // is not.
    bool inside = host == h.host || (host.compare(0, h.host.size(), h.host) == 0 && host.size() > h.host.size() &&
                                     host[h.host.size()] == '/');
    // The longest matching held path wins, so with "/a" and "/a/b" both held, "/a/b/c" is walked
    // from "/a/b".
    if (inside && (best == nullptr || h.host.size() > best->host.size())) best = &h;
  }
  return best;
}

// True while the folder's name still leads to the folder we hold.
bool StillNamed(const Held& h) {
  struct stat st;
  // lstat, so a link put in the folder's place no longer counts as the folder.
  return lstat(h.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == h.device && st.st_ino == h.inode;
}

void Split(const std::string& host, std::string& parent, std::string& leaf) {
  const size_t slash = host.find_last_of('/');
  // Examples: "/a/b" gives "/a" and "b"; "/a" gives "/" and "a"; "/a/b/" gives "/a/b" and an empty
  // leaf.
  parent = slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
  leaf = slash == std::string::npos ? host : host.substr(slash + 1);
}

int OpenFolder(const std::string& host, DWORD& error) {
  const Held* h = Containing(host);
  // Outside every held folder the path is opened by name, as the host resolves it.
  if (h == nullptr) {
    const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) error = sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    return fd;
  }
  if (!StillNamed(*h)) {
    error = ERROR_PATH_NOT_FOUND;
    return -1;
  }
  // The held descriptor is duplicated, so closing the walk's descriptor never closes the held one.
  int fd = fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
  // The levels below the held folder are taken as they are, links refused.
  size_t at = h->host.size();
  while (fd >= 0 && at < host.size()) {
    const size_t start = at + 1;
    size_t end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
    const std::string part = host.substr(start, end - start);
    // An empty part, from a doubled '/', stays on the same folder.
    const int next = part.empty() ? fcntl(fd, F_DUPFD_CLOEXEC, 0)
                                  : openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // errno from openat is saved across close, so the error reported is the open's.
    const int saved = errno;
    close(fd);
    fd = next;
    errno = saved;
    at = end;
  }
  if (fd < 0) error = sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
  return fd;
}

// A name for a new folder that nobody else uses.
std::string TemporaryName() {
  // Process id plus a per-process counter keep names apart across processes and threads;
  // CreateFolder still retries on EEXIST.
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".corvalen-new-%ld-%u", static_cast<long>(getpid()), counter++);
  return name;
}

void Hold(const std::string& host, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  for (Held& h : folders) {
    if (h.host == host) {  // the name was ours before: the new folder counts now
      close(h.fd);
      h = {host, fd, st.st_dev, st.st_ino};
      return;
    }
  }
  folders.push_back({host, fd, st.st_dev, st.st_ino});
}

}  // namespace

// Returns a descriptor on the parent of `host`, which the caller must close, and its last
// component in `leaf`; -1 with `error` set when the parent cannot be opened.
int OpenParent(const std::string& host, std::string& leaf, DWORD& error) {
  std::string parent;
  Split(host, parent, leaf);
  std::lock_guard lock(mutex);
  return OpenFolder(parent, error);
}

DWORD CreateFolder(const std::string& host) {
  std::string leaf;
  DWORD error = ERROR_SUCCESS;
  const int parent = OpenParent(host, leaf, error);
  if (parent < 0) return error;
  // Closes the parent descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{parent};
  // These names are never made and are reported as existing.
  if (leaf.empty() || leaf == "." || leaf == "..") return ERROR_ALREADY_EXISTS;

  std::string temp;
  int made = -1;
  // The folder is made under a fresh temporary name and opened before it gets its real name, so
  // the descriptor held is certainly on the folder made here; RENAME_NOREPLACE then fails with
  // EEXIST instead of replacing an existing entry.
  do {
    temp = TemporaryName();
    made = mkdirat(parent, temp.c_str(), 0777);
  } while (made != 0 && errno == EEXIST);
  // Any failure other than EEXIST ends the loop and is reported.
  if (made != 0) return sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
  made = openat(parent, temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (made < 0) {
    const int saved = errno;
    unlinkat(parent, temp.c_str(), AT_REMOVEDIR);
    return sys::ErrorFromErrno(saved);
  }
  if (renameat2(parent, temp.c_str(), parent, leaf.c_str(), RENAME_NOREPLACE) == 0) {
    std::lock_guard lock(mutex);
    Hold(host, made);
    return ERROR_SUCCESS;
  }
  const int saved = errno;
  close(made);
  // The temporary folder is removed after every failed rename.
  unlinkat(parent, temp.c_str(), AT_REMOVEDIR);
  if (saved == EEXIST) return ERROR_ALREADY_EXISTS;
  if (saved != EINVAL && saved != ENOSYS) return sys::ErrorFromErrno(saved, ERROR_PATH_NOT_FOUND);
  // A file system without RENAME_NOREPLACE: mkdir refuses every existing name
  // too, and the folder is opened without following a link put in its place.
  if (mkdirat(parent, leaf.c_str(), 0777) != 0) return sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
  const int fd = openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // The name exists but cannot be opened as a plain folder, for instance a link put there after
  // mkdir, so it counts as existing.
  if (fd < 0) return ERROR_ALREADY_EXISTS;
  std::lock_guard lock(mutex);
  Hold(host, fd);
  return ERROR_SUCCESS;
}

DWORD RemoveFolder(const std::string& host) {
  std::string leaf;
  DWORD error = ERROR_SUCCESS;
  const int parent = OpenParent(host, leaf, error);
  if (parent < 0) return error;
  std::lock_guard lock(mutex);
  auto it = folders.begin();
  while (it != folders.end() && it->host != host) ++it;
  struct stat st;
  DWORD result = ERROR_SUCCESS;
  // A held folder is removed only while its name still leads to it; a folder that is not held is
  // removed by name.
  if (it != folders.end() && (fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                              st.st_dev != it->device || st.st_ino != it->inode)) {
    result = ERROR_PATH_NOT_FOUND;  // the name leads elsewhere now: not ours to remove
  } else if (unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) != 0) {
    const int saved = errno;
    // rmdir on an existing entry that is not a folder reports sys::kErrorDirectory; other
    // failures, such as a non-empty folder, map from errno.
    result = saved == ENOTDIR && fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                 ? sys::kErrorDirectory
                 : sys::ErrorFromErrno(saved);
  } else if (it != folders.end()) {
    close(it->fd);
    folders.erase(it);
  }
  close(parent);
  return result;
}

bool StatEntry(const std::string& host, struct stat& st) {
  std::string leaf;
  DWORD error = ERROR_SUCCESS;
  const int parent = OpenParent(host, leaf, error);
  if (parent < 0) return false;
  // Follows links first, then falls back to the link itself, so a dangling link still counts as an
  // entry; an empty leaf finds nothing.
  const bool found = !leaf.empty() && (fstatat(parent, leaf.c_str(), &st, 0) == 0 ||
                                       fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0);
  close(parent);
  return found;
}

void ForgetAll() {
  std::lock_guard lock(mutex);
  // Closes every held descriptor; from then on all paths are opened by name again.
  for (const Held& h : folders) close(h.fd);
  folders.clear();
}

}  // namespace held
