/*
 * Starts a program with fork and execvp, with pipes as its standard input and output, and then
 * talks to it through exact-count Write and Read loops. Ended checks for exit without blocking,
 * and Kill sends SIGKILL and reaps. Both set pid_ to -1, which every later call takes to mean the
 * child is gone. The destructor kills the child first and only then closes our pipe ends.
 */
#include "platform/process/PipedChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/process/Resident.h"

std::unique_ptr<PipedChild> PipedChild::Start(const std::string& program, const std::vector<std::string>& args,
                                              const std::vector<std::pair<std::string, std::string>>& environment) {
  int toChild[2];
  int fromChild[2];
  // Close-on-exec on all four ends: the child keeps only the copies dup2 makes at 0 and 1, which
  // lose the flag, and other programs started later inherit none of them.
  if (pipe2(toChild, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return nullptr;
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // Taken before the fork so that the child can tell whether its parent ended before
  // PR_SET_PDEATHSIG was set: its parent then differs and it exits with 127.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (dup2(toChild[0], 0) != 0 || dup2(fromChild[1], 1) != 1) _exit(127);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent has to drop the child's ends, or Read would never see end of file, because we would
  // still hold a write end of the output pipe.
  close(toChild[0]);
  close(fromChild[1]);
  if (pid < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return nullptr;
  }
  return std::unique_ptr<PipedChild>(new PipedChild(pid, toChild[1], fromChild[0]));
}

PipedChild::~PipedChild() {
  Kill();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

bool PipedChild::Write(const void* bytes, size_t count) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t n = write(in_, at, count);
    if (n < 0 && errno == EINTR) continue;
    // A zero count or an error other than EINTR gives false; partial writes resume from `at`.
    if (n <= 0) return false;
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool PipedChild::Read(void* bytes, size_t count) {
  auto* at = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t n = read(out_, at, count);
    if (n < 0 && errno == EINTR) continue;
    // End of output before `count` bytes gives false, and the bytes read so far stay in the
    // buffer.
    if (n <= 0) return false;
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool PipedChild::Ended() {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  // ECHILD means the child was already reaped elsewhere, so it is counted as ended.
  if (done == pid_ || (done < 0 && errno == ECHILD)) {
    pid_ = -1;
    return true;
  }
  return false;
}

size_t PipedChild::ResidentBytes() const { return ResidentBytesOf(pid_); }

void PipedChild::Kill() {
  if (pid_ <= 0) return;
  // SIGKILL cannot be caught, so the blocking waitpid that follows returns and reaps the child.
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}
