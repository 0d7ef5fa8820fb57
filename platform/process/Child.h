// A helper process of our own that we talk to over a channel: started from an
// executable file with one end of a socket pair as its descriptor 3 and a
// limit on its memory, ended (and reaped) by us at the latest when the object
// goes. It also ends by itself should our process die first. Whatever the
// helper starts, even in a session of its own, ends with it (Adoption.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Channel.h"

class ChildProcess {
 public:
  // Starts `program` (a host path) with `args`. `memoryLimit` bytes (0: none)
  // bound its address space, or, where that cannot be used (sanitizer builds
  // reserve address space far beyond any limit), its resident memory, which
  // ResidentBytes lets the caller watch. Null when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                             size_t memoryLimit);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  Channel& Link() { return channel_; }
  pid_t Pid() const { return pid_; }
  // True when the address-space limit is in force in the child.
  static bool AddressLimitApplies();
  // The child's resident memory in bytes (0 once it is gone).
  size_t ResidentBytes() const;

  // Waits up to `timeoutMs` for the child to end by itself; true when it did
  // (what it left running is then ended).
  bool WaitForExit(int timeoutMs);
  // Ends the child and everything it started at once (if it still runs) and
  // reaps it.
  void Kill();
  bool Running() const { return pid_ > 0; }

 private:
  ChildProcess(pid_t pid, int socket) : pid_(pid), channel_(socket) {}
  pid_t pid_;
  Channel channel_;
};

// The host folder of the running program's own file.
std::string ProgramFolder();
