// The fault seam's rule table.
#include "platform/system/Fault.h"

#include <mutex>
#include <vector>

namespace fault {
namespace {

struct Armed {
  Rule rule;
  int seen = 0;
};

std::mutex mutex;
std::vector<Armed> rules;

}  // namespace

void Add(const Rule& rule) {
  std::lock_guard lock(mutex);
  rules.push_back({rule, 0});
}

void Clear() {
  std::lock_guard lock(mutex);
  rules.clear();
}

// Every matching rule counts the call, even after another has fired, but only the first that fires
// is returned; nth 0 fires on each matching call, any other nth only once. An empty pathContains
// matches every path.
std::optional<Rule> Check(std::string_view call, std::string_view path) {
  std::unique_lock lock(mutex);
  std::optional<Rule> fired;
  for (Armed& armed : rules) {
    if (armed.rule.call != call) continue;
    if (!armed.rule.pathContains.empty() && path.find(armed.rule.pathContains) == std::string_view::npos) {
      continue;
    }
    ++armed.seen;
    bool fires = armed.rule.nth == 0 || armed.seen == armed.rule.nth;
    if (fires && !fired) fired = armed.rule;
  }
  if (!fired) return fired;
  if (fired->action) {
    // Run without the lock: the action may call the platform itself.
    lock.unlock();
    fired->action();
  }
  // A rule with failCall unset only runs its action and lets the call go on.
  if (!fired->failCall) return std::nullopt;
  return fired;
}

}  // namespace fault
