// The target bitmap as the host's last answer left it, remembered on both
// sides of the channel under the token that answer carried: while the
// window's bitmap stays so, the window sends the token instead of pixels and
// the host uses its own copy (the full picture, where the window holds a
// fitted one). The host keeps the bitmap and issues tokens; the window keeps
// what identifies its bitmap.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace picture {

template <class Target>
class KeptTarget {
 public:
  // The host: keeps `target` under a fresh token, which it returns.
  int32_t Keep(Target target) {
    issued_ = issued_ == std::numeric_limits<int32_t>::max() ? 1 : issued_ + 1;
    KeepAs(issued_, std::move(target));
    return issued_;
  }
  // The window: keeps `target` under the host's token.
  void KeepAs(int32_t token, Target target) {
    token_ = token;
    target_ = std::move(target);
  }
  // The kept target when `token` names it; it is no longer kept then.
  std::optional<Target> Take(int32_t token) {
    if (token == 0 || token != token_ || !target_) return std::nullopt;
    std::optional<Target> taken = std::move(target_);
    Forget();
    return taken;
  }
  // The token under which a target equal to `target` is kept, else 0.
  int32_t TokenOf(const Target& target) const { return target_ && *target_ == target ? token_ : 0; }
  void Forget() {
    target_.reset();
    token_ = 0;
  }

 private:
  std::optional<Target> target_;
  int32_t token_ = 0;
  int32_t issued_ = 0;
};

}  // namespace picture
