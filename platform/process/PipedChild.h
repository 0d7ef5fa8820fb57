// A program of ours that speaks on its standard streams: started with a pipe
// as its standard input and one as its standard output, extra environment
// variables, and the parent's death as its own (it is killed should our
// process end first). Ended (and reaped) at the latest when the object goes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PipedChild {
 public:
  // Starts `program` (a host path) with `args` and `environment` (name,
  // value) added to ours. Null when it cannot be started.
  static std::unique_ptr<PipedChild> Start(const std::string& program, const std::vector<std::string>& args,
                                           const std::vector<std::pair<std::string, std::string>>& environment);
  ~PipedChild();
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;

  // Writes all of `bytes`; false when the child's input is gone (the caller
  // ignores SIGPIPE, or a child gone early ends it).
  bool Write(const void* bytes, size_t count);
  // Reads exactly `count` bytes; false at the end of the child's output.
  bool Read(void* bytes, size_t count);
  // The descriptor of the child's output, to wait on.
  int OutputFd() const { return out_; }
  pid_t Pid() const { return pid_; }
  // True once the child has ended (it is reaped then).
  bool Ended();
  size_t ResidentBytes() const;
  void Kill();

 private:
  PipedChild(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
  pid_t pid_;
  int in_;
  int out_;
};
