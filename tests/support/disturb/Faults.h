// Failing the program's calls on purpose: the Nth call of a name, or every
// call whose path contains a given text, fails with a chosen error code,
// without touching permissions (the tests run as root). A copy can instead
// break off, lose its source or be interrupted part-way. The rules act
// through an Env that wraps the real one (platform/system/Env.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fault {

struct Rule {
  std::string call = {};     // as the Env names it: "CopyFileA", "CreateDirectoryA", ...
  int nth = 0;               // 1-based: fail only the nth matching call; 0: every matching call
  std::string pathContains = {};  // empty: any path; else the Windows path must contain it
  uint32_t error = 5;        // the code GetLastError reports (ERROR_ACCESS_DENIED by default)
  // For CopyFileA and WriteNewFile only: write this many bytes of the target
  // before failing (a write that breaks off in the middle). -1: fail before
  // writing.
  long long failAfterBytes = -1;
  // For CopyFileA only: once this many bytes are copied, the source file is
  // cut to that length, as another program writing it might do. -1: never.
  long long shrinkSourceAt = -1;
  // For CopyFileA only: once this many bytes are copied, the process sends
  // itself `signal`, as a user ending the program would. -1: never.
  long long signalAtBytes = -1;
  int signal = 15;  // SIGTERM
  // Runs when the rule fires, before the call goes on; with `failCall` false
  // the call then goes on as if no rule had fired (a neighbour acting while
  // the program works).
  std::function<void()> action = {};
  bool failCall = true;
};

// Adds a rule; from then on the program calls the disturbing Env.
void Add(const Rule& rule);
void Clear();

// What the disturbing Env asks for each call it admits: the rule that fires
// for this call, or nothing. Each call of a name that matches a rule's path
// filter counts once for that rule.
std::optional<Rule> Check(std::string_view call, std::string_view path = {});

// Removes every rule when it goes out of scope.
struct Scope {
  Scope() = default;
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() { Clear(); }
};

}  // namespace fault
