// CopyFileA. A target appears under its name only when it is whole: a new
// target is written as an unnamed file (or under a temporary name) and linked
// in without replacing anything; an existing target is replaced through a
// temporary file beside it and one rename. A copy that fails or is
// interrupted removes what it wrote. Only regular files are copied, and only
// as far as they reached when opened. The target is reached through the
// folder that holds it (HeldFolders.h), in chunks of bounded size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/system/CopyProgress.h"
#include "platform/system/Env.h"
#include "platform/system/Errors.h"
#include "platform/system/Files.h"
#include "platform/system/HeldFolders.h"
#include "platform/system/Interrupt.h"
#include "platform/system/OpenFiles.h"
#include "platform/system/PartialFiles.h"

namespace {

constexpr DWORD kErrorOperationAborted = 995;
constexpr size_t kChunk = static_cast<size_t>(copyprogress::kPieceBytes);

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// A temporary file this copy named and opened in `folder`; closed, then
// removed unless kept, also when something ends the process first
// (PartialFiles.h). It is closed before its name goes: a FUSE file system
// would keep a file still open under a hidden name. Never copied: only the
// one that named the file removes it.
struct MadeName {
  MadeName() = default;
  MadeName(const MadeName&) = delete;
  MadeName& operator=(const MadeName&) = delete;
  int folder = -1;
  std::string name;
  int fd = -1;
  bool kept = false;
  int watch = -1;
  // Closes the file; a write that a network or FUSE file system completes
  // only now reports its failure here.
  DWORD Close() {
    const int file = std::exchange(fd, -1);
    if (file < 0) return ERROR_SUCCESS;
    if (!partialfiles::TakeBack(watch)) return kErrorOperationAborted;  // the process is ending
    return close(file) == 0 ? ERROR_SUCCESS : sys::ErrorFromErrno(errno);
  }
  ~MadeName() {
    Close();
    if (!name.empty() && !kept) unlinkat(folder, name.c_str(), 0);
    partialfiles::Forget(watch);
  }
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = sys::CurrentEnv().Write(fd, data, size);
    if (n < 0 && errno == EINTR && !interrupt::StopRequested()) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Where the copy of a file's contents stands: it may stop after a piece and
// go on on another thread.
struct Contents {
  long long written = 0;
  bool inKernel = true;
  std::vector<char> buffer;
};
// Not an error: the copy stopped after a piece, to go on elsewhere.
constexpr DWORD kGoesOnElsewhere = ~DWORD{0};

// Copies the rest of `size` bytes of `in` to `out`, in the kernel where it
// can, else through a buffer, one bounded chunk at a time, telling
// `progress` of each. Returns ERROR_SUCCESS, the error that ended the copy,
// or kGoesOnElsewhere.
DWORD CopyContents(int in, int out, long long size, Contents& at, copyprogress::Progress& progress) {
  sys::Env& env = sys::CurrentEnv();
  while (true) {
    if (interrupt::StopRequested()) return kErrorOperationAborted;
    if (at.written >= size) return ERROR_SUCCESS;
    const size_t want = static_cast<size_t>(std::min<long long>(kChunk, size - at.written));
    ssize_t n;
    if (at.inKernel) {
      n = env.CopyRange(in, out, want);
      if (n < 0 && at.written == 0 &&
          (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        at.inKernel = false;
        continue;
      }
    } else {
      at.buffer.resize(size_t{1} << 16);
      n = env.Read(in, at.buffer.data(), std::min(want, at.buffer.size()));
      if (n > 0 && !WriteAll(out, at.buffer.data(), static_cast<size_t>(n))) n = -1;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sys::ErrorFromErrno(errno);
    // A source that ends early was cut while it was read (another program is
    // writing it): its copy would be a truncated file reported as whole.
    if (n == 0) return ERROR_HANDLE_EOF;
    at.written += n;
    if (progress.PieceDone() && at.written < size) return kGoesOnElsewhere;
  }
}

// The mode a target is created with: the source's permission bits, which
// the kernel reduces by the creation mask as it makes the file, so that the
// target has the mode a new file made by cp has (a source that shows 0777,
// as a FAT stick does, gives no file that others may write).
mode_t TargetMode(const struct stat& source) { return source.st_mode & 0777; }

// Fills the open target from the open source and gives it the source's
// times.
DWORD Fill(int in, int out, const struct stat& source) {
  Contents at;
  DWORD error = ERROR_SUCCESS;
  copyprogress::RunReporting(source.st_size, [&](copyprogress::Progress& progress) {
    error = CopyContents(in, out, source.st_size, at, progress);
    return error != kGoesOnElsewhere;
  });
  if (error != ERROR_SUCCESS) return error;
  const timespec times[2] = {source.st_atim, source.st_mtim};
  return futimens(out, times) == 0 ? ERROR_SUCCESS : sys::ErrorFromErrno(errno);
}

// Fills the target as Fill does, then closes it.
DWORD FillAndClose(int in, Fd& out, const struct stat& source) {
  if (const DWORD error = Fill(in, out.fd, source); error != ERROR_SUCCESS) return error;
  const int fd = std::exchange(out.fd, -1);
  return close(fd) == 0 ? ERROR_SUCCESS : sys::ErrorFromErrno(errno);
}

// Fills the temporary file as Fill does, then closes it.
DWORD FillAndClose(int in, MadeName& out, const struct stat& source) {
  const DWORD error = Fill(in, out.fd, source);
  return error != ERROR_SUCCESS ? error : out.Close();
}

// A fresh temporary name beside the target, opened for writing into
// `made`; false with errno set when it cannot be made.
bool OpenTemporary(int folder, const std::string& leaf, mode_t mode, MadeName& made) {
  static std::atomic<unsigned> counter{0};
  const std::string base = "." + (leaf.size() > 200 ? std::string("corvalen-copy") : leaf) + "." +
                           std::to_string(getpid()) + ".";
  while (true) {
    std::string name = base + std::to_string(counter++);
    int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode);
    if (fd >= 0) {
      made.folder = folder;
      made.name = std::move(name);
      made.fd = fd;
      made.watch = partialfiles::Watch(folder, made.name.c_str(), fd);
      return true;
    }
    if (errno != EEXIST) return false;
  }
}

// Gives the unnamed file `fd` the name `leaf` in `folder`; fails with EEXIST
// when the name is taken.
int LinkUnnamed(int fd, int folder, const std::string& leaf) {
  if (linkat(fd, "", folder, leaf.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), folder, leaf.c_str(), AT_SYMLINK_FOLLOW);
}

// Puts the whole temporary file in the target's place: with `replace`, over
// whatever is there; else only when the name is free (ERROR_FILE_EXISTS).
DWORD Publish(MadeName& temp, const std::string& leaf, bool replace) {
  int rc = replace ? renameat(temp.folder, temp.name.c_str(), temp.folder, leaf.c_str())
                   : renameat2(temp.folder, temp.name.c_str(), temp.folder, leaf.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && !replace && errno == EINVAL) {
    // A file system without RENAME_NOREPLACE: link() refuses an existing name too.
    rc = linkat(temp.folder, temp.name.c_str(), temp.folder, leaf.c_str(), 0);
  }
  if (rc != 0) return errno == EEXIST ? ERROR_FILE_EXISTS : sys::ErrorFromErrno(errno);
  if (!replace) unlinkat(temp.folder, temp.name.c_str(), 0);
  temp.kept = true;
  return ERROR_SUCCESS;
}

// Copies into a new file under `leaf`, never replacing an entry that is there
// by the time the copy is whole: ERROR_FILE_EXISTS then.
DWORD CopyToNewFile(int in, const struct stat& source, int folder, const std::string& leaf) {
  Fd out{openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, TargetMode(source))};
  if (out.fd >= 0) {
    // An unnamed file: nothing of it is left whatever ends the copy.
    Fd linkable{fcntl(out.fd, F_DUPFD_CLOEXEC, 0)};
    DWORD error = FillAndClose(in, out, source);
    if (error != ERROR_SUCCESS) return error;
    if (LinkUnnamed(linkable.fd, folder, leaf) == 0) return ERROR_SUCCESS;
    return errno == EEXIST ? ERROR_FILE_EXISTS : sys::ErrorFromErrno(errno);
  }
  MadeName temp;
  if (!OpenTemporary(folder, leaf, TargetMode(source), temp)) return sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
  DWORD error = FillAndClose(in, temp, source);
  return error != ERROR_SUCCESS ? error : Publish(temp, leaf, false);
}

// Replaces the entry `leaf` through a temporary file beside it.
DWORD CopyReplacing(int in, const struct stat& source, int folder, const std::string& leaf) {
  MadeName temp;
  if (!OpenTemporary(folder, leaf, TargetMode(source), temp)) return sys::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
  DWORD error = FillAndClose(in, temp, source);
  return error != ERROR_SUCCESS ? error : Publish(temp, leaf, true);
}

// Opens a source that is a regular file, without waiting on a pipe or device.
DWORD OpenSource(const std::string& host, Fd& in, struct stat& st) {
  in.fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in.fd < 0) return errno == ENOENT ? sys::MissingError(host) : sys::ErrorFromErrno(errno);
  if (fstat(in.fd, &st) != 0) return sys::ErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  fcntl(in.fd, F_SETFL, fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
  return ERROR_SUCCESS;
}

}  // namespace

BOOL CopyFileA(const char* source, const char* target, BOOL failIfExists) {
  const std::string both = std::string(source != nullptr ? source : "") + "\n" + (target != nullptr ? target : "");
  if (const DWORD refused = sys::CurrentEnv().Admit("CopyFileA", both)) return sys::Fail(refused);
  DWORD error = ERROR_SUCCESS;
  auto from = paths::Resolve(source != nullptr ? source : "", &error);
  if (!from) return sys::Fail(error);
  auto to = paths::Resolve(target != nullptr ? target : "", &error);
  if (!to) return sys::Fail(error);
  if (to->isDriveRoot) return sys::Fail(ERROR_ACCESS_DENIED);

  Fd in;
  struct stat st;
  if ((error = OpenSource(from->host, in, st)) != ERROR_SUCCESS) return sys::Fail(error);
  if (openfiles::HeldExclusively(st.st_dev, st.st_ino)) return sys::Fail(ERROR_SHARING_VIOLATION);

  std::string leaf;
  Fd folder{held::OpenParent(to->host, leaf, error)};
  if (folder.fd < 0) return sys::Fail(error);
  struct stat existing;
  if (fstatat(folder.fd, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return sys::Fail(sys::ErrorFromErrno(errno));
    error = CopyToNewFile(in.fd, st, folder.fd, leaf);
    if (error != ERROR_FILE_EXISTS) return error == ERROR_SUCCESS ? CORVALEN_TRUE : sys::Fail(error);
    if (failIfExists) return sys::Fail(ERROR_FILE_EXISTS);
    // Someone else made the target meanwhile: replace it as any existing one.
    if (fstatat(folder.fd, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return sys::Fail(ERROR_ACCESS_DENIED);
    if (lseek(in.fd, 0, SEEK_SET) != 0) return sys::Fail(sys::ErrorFromErrno(errno));
  }
  if (failIfExists) return sys::Fail(ERROR_FILE_EXISTS);
  if (S_ISDIR(existing.st_mode)) return sys::Fail(ERROR_ACCESS_DENIED);
  if (openfiles::HeldExclusively(existing.st_dev, existing.st_ino)) return sys::Fail(ERROR_SHARING_VIOLATION);
  error = CopyReplacing(in.fd, st, folder.fd, leaf);
  return error == ERROR_SUCCESS ? CORVALEN_TRUE : sys::Fail(error);
}
