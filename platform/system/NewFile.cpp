// A new file that appears whole or not at all, never over an existing entry.
#include "platform/system/NewFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/system/Errors.h"
#include "platform/system/Env.h"

namespace {

// Writes `bytes` through the Env (which a test may have break off) and
// flushes them to the disk. False with errno set on failure.
bool WriteBody(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = sys::CurrentEnv().Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

DWORD ErrorOf(int err) { return err == EEXIST ? ERROR_FILE_EXISTS : sys::ErrorFromErrno(err, ERROR_PATH_NOT_FOUND); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Moves the finished temporary file to `target` unless an entry of that name
// exists. Where the file system cannot refuse a replacement in the rename
// itself, a hard link does the same.
bool MoveIntoPlace(const std::string& temp, const std::string& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(temp.c_str(), target.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

}  // namespace

bool WriteNewFile(const std::string& hostPath, std::string_view bytes, unsigned mode, DWORD* error) {
  DWORD ignored = 0;
  if (error == nullptr) error = &ignored;
  if (const DWORD refused = sys::CurrentEnv().Admit("WriteNewFile", hostPath); refused != ERROR_SUCCESS) {
    *error = refused;
    return false;
  }
  const std::size_t slash = hostPath.rfind('/');
  const std::string name = hostPath.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty()) {
    *error = ERROR_INVALID_NAME;
    return false;
  }
  const std::string folder = FolderOf(hostPath);

  // Preferred: a file without a name until it is complete, linked in only
  // then; linking refuses a name that exists.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 07777);
  if (fd >= 0) {
    bool ok = WriteBody(fd, bytes);
    if (ok) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hostPath.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    const int saved = errno;
    ::close(fd);
    if (ok) return true;
    *error = ErrorOf(saved);
    return false;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    *error = ErrorOf(errno);
    return false;
  }

  // File systems without unnamed files: a hidden name of our own beside it.
  static std::atomic<unsigned> serial{0};
  std::string temp;
  do {
    temp = folder + "/." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) {
    *error = ErrorOf(errno);
    return false;
  }
  bool ok = WriteBody(fd, bytes);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && !MoveIntoPlace(temp, hostPath)) {
    ok = false;
    saved = errno;
  }
  if (ok) return true;
  ::unlink(temp.c_str());
  *error = ErrorOf(saved);
  return false;
}
