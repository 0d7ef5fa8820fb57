// Starting a benchmark's child processes: a program with its arguments, its
// standard output on a pipe to the bench, its environment this process's with
// some names set or removed; and waiting for its end with its resource usage.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// A name and its value for the child, or no value to remove the name.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of the child's standard output
};

struct Ended {
  int status = 0;
  rusage usage{};
  bool Succeeded() const;  // exited with 0
};

// Starts `program` with `args` (argv[1] on; argv[0] is the program), in the
// folder `folder` when one is given. Ends this process with a message when it
// cannot.
Child Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<EnvChange>& env = {}, const std::string& folder = {});

// Reads the child's output to its end.
std::string ReadAll(Child& child);

// Closes the child's output and waits for its end.
Ended Wait(Child& child);

}  // namespace benchsupport
