/*
 * Starts child processes with posix_spawn, with their standard output sent into a pipe whose read
 * end the bench keeps, and their environment built from this process's with the changes applied.
 * Spawn comes first; ReadAll drains the pipe until every writer has closed it; Wait closes the
 * read end and reaps the child with its resource usage. Any failure in Spawn ends the bench with
 * exit code 1 instead of returning.
 */
#include "bench/support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace benchsupport {
namespace {

// Drops each inherited entry whose name any change mentions, then appends the changes that have
// values. For example, {FOO=bar, BAR unset} keeps everything except FOO and BAR, and adds FOO=bar.
std::vector<std::string> Environment(const std::vector<EnvChange>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) out.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

// The pointers point into `words`' buffers, so `words` must outlive the result and stay unchanged.
// The null pointer at the end terminates the list.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool Ended::Succeeded() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

Child Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<EnvChange>& env,
            const std::string& folder) {
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child. dup2 makes a copy on stdout without that flag, so
  // only the copy survives exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<std::string> environment = Environment(env);
  std::vector<char*> argv = Pointers(words);
  std::vector<char*> envp = Pointers(environment);

  Child child;
  const int error = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once, so ReadAll sees end-of-file when the child's side
  // closes.
  close(fds[1]);
  if (error != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(error));
    std::exit(1);
  }
  child.out = fds[0];
  return child;
}

std::string ReadAll(Child& child) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(child.out, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

Ended Wait(Child& child) {
  // The read end is closed before waiting, so a child still writing gets a broken pipe instead of
  // blocking on a full pipe.
  if (child.out >= 0) close(child.out);
  child.out = -1;
  Ended ended;
  // Retries only on EINTR; any other failure leaves the zeroed status.
  while (wait4(child.pid, &ended.status, 0, &ended.usage) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  return ended;
}

}  // namespace benchsupport
