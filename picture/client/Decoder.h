// Pictures decoded in the picture hosts while the window goes on. A request
// runs part after part on a thread of its own; each part's answer is applied
// to Image1 and the target on the window's thread as it arrives, so the
// window paints and answers while a module decodes, hangs or dies. A newer
// request supersedes one still on its way: nothing of the older one is
// applied after that.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "picture/client/HostRequest.h"

class BackgroundThread;

namespace picture {

class Decoder {
 public:
  explicit Decoder(HostClient& host);
  ~Decoder();  // ends what is on its way, then the thread
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Begins `request` into `target`. `shown` runs on the window's thread once
  // a way has shown the picture; when none does, nothing runs.
  void Begin(const HostRequest& request, TBitmap* target, std::function<void()> shown);
  // Nothing of what is on its way is applied from now on, and the target is
  // the caller's to change.
  void Supersede();
  // Whether a request is on its way.
  bool Busy() const { return current_.has_value(); }
  // Waits for what is on its way and applies it here, on the window's
  // thread; an error from applying it passes to the caller. Afterwards the
  // hosts are free for a request of the caller's own.
  void Settle();
  // Ends what is on its way within a moment: its host is ended, and
  // nothing is blamed or applied.
  void Cancel();

 private:
  struct Shared;
  struct Current {
    uint64_t generation = 0;
    HostRequest request;
    std::vector<Leg> legs;
    size_t next = 0;
    TBitmap* target = nullptr;
    std::function<void()> shown;
  };
  void Work();
  void Queue();
  void Deliver();

  HostClient& host_;
  std::shared_ptr<Shared> shared_;
  std::optional<Current> current_;
  std::unique_ptr<BackgroundThread> thread_;
};

}  // namespace picture
