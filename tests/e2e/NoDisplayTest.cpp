// The assembled Setup started where there is no display: one clear line on
// the error output and a non-zero exit, not the toolkit's abort.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/windowsystem/DisplayCheck.h"

namespace {

struct Outcome {
  int status = 0;
  std::string errors;
};

// Runs the distribution's Setup with exactly `environment`.
Outcome RunSetup(std::vector<std::string> environment) {
  const std::string program = std::string(CORVALEN_DIST_DIR) + "/Setup";
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  Outcome outcome;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.errors.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return outcome;
  }
  waitpid(pid, &outcome.status, 0);
  return outcome;
}

TEST(NoDisplay, SetupSaysSoInOneLineAndExitsWithAnError) {
  char home[] = "/tmp/no-display-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  const std::string base[] = {"PATH=/usr/bin:/bin", std::string("HOME=") + home,
                              std::string("WINEPREFIX=") + home + "/root", "LC_ALL=C.UTF-8"};
  const std::vector<std::vector<std::string>> cases = {
      {},                                           // no display named at all
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=:479"},      // a display that is not there
  };
  for (const auto& extra : cases) {
    std::vector<std::string> environment(std::begin(base), std::end(base));
    environment.insert(environment.end(), extra.begin(), extra.end());
    SCOPED_TRACE(extra.empty() ? "none" : extra.back());
    const Outcome outcome = RunSetup(environment);
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "ended by signal " << WTERMSIG(outcome.status);
    EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
    EXPECT_EQ(outcome.errors, display::kNoDisplayLine);
    // With no display named, nothing was started or made for the window.
    if (extra.empty()) {
      EXPECT_FALSE(std::filesystem::exists(std::string(home) + "/root"));
    }
  }
  std::filesystem::remove_all(home);
}

}  // namespace
