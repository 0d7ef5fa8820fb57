#include "picture/client/Decoder.h"

#include <atomic>
#include <utility>

#include "platform/gui/application/WindowThread.h"
#include "platform/process/BackgroundThread.h"

namespace picture {

// What the window's thread and the decoding thread share.
struct Decoder::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  // Held while the decoding thread reads the target and the kept-target
  // records, and while the window's thread supersedes a request.
  std::mutex target;
  // The request now wanted; a part of an older one is no longer wanted.
  std::atomic<uint64_t> generation{0};

  struct Job {
    uint64_t generation = 0;
    Leg leg;
    HostRequest request;
    const TBitmap* target = nullptr;
  };
  std::optional<Job> job;  // waiting for the thread
  bool working = false;    // the thread runs a job
  struct Done {
    uint64_t generation = 0;
    std::optional<ShowAnswer> answer;
  };
  std::optional<Done> done;  // waiting for the window's thread
  bool quit = false;
  // The decoder, for answers posted to the window's thread; only that
  // thread reads or clears it.
  Decoder* owner = nullptr;
};

Decoder::Decoder(HostClient& host) : host_(host), shared_(std::make_shared<Shared>()) { shared_->owner = this; }

Decoder::~Decoder() {
  Cancel();
  shared_->owner = nullptr;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->quit = true;
  }
  shared_->changed.notify_all();
  thread_.reset();
}

void Decoder::Supersede() {
  {
    std::lock_guard<std::mutex> lock(shared_->target);
    ++shared_->generation;
  }
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->job.reset();
  }
  current_.reset();
}

void Decoder::Begin(const HostRequest& request, TBitmap* target, std::function<void()> shown) {
  Supersede();
  Current next;
  next.generation = shared_->generation;
  next.request = request;
  next.legs = PlanLegs(host_, request);
  next.target = target;
  next.shown = std::move(shown);
  if (next.legs.empty()) return;
  current_ = std::move(next);
  if (!thread_) thread_ = std::make_unique<BackgroundThread>([this] { Work(); });
  Queue();
}

// Hands the current request's next part to the thread.
void Decoder::Queue() {
  const Current& c = *current_;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->job = Shared::Job{c.generation, c.legs[c.next], c.request, c.target};
  }
  shared_->changed.notify_all();
}

void Decoder::Work() {
  const std::shared_ptr<Shared> shared = shared_;
  for (;;) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->quit || shared->job.has_value(); });
    if (shared->quit) return;
    Shared::Job job = std::move(*shared->job);
    shared->job.reset();
    shared->working = true;
    lock.unlock();

    const uint64_t generation = job.generation;
    TargetAccess access{&shared->target, [&shared, generation] { return shared->generation == generation; }};
    std::optional<ShowAnswer> answer = RunLeg(job.leg, job.request, job.target, access);

    lock.lock();
    shared->working = false;
    shared->done = Shared::Done{generation, std::move(answer)};
    lock.unlock();
    shared->changed.notify_all();
    std::weak_ptr<Shared> weak = shared;
    PostToWindowThread([weak] {
      if (const auto alive = weak.lock(); alive && alive->owner != nullptr) alive->owner->Deliver();
    });
  }
}

// Applies the answer the thread has finished, when it belongs to the
// request now wanted, and goes on with that request's next part or ends it.
void Decoder::Deliver() {
  std::optional<Shared::Done> done;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    done = std::move(shared_->done);
    shared_->done.reset();
  }
  if (!done || !current_ || done->generation != current_->generation) return;
  Current& c = *current_;
  bool shown = false;
  try {
    shown = ApplyLeg(c.legs[c.next], c.request, done->answer, c.target);
  } catch (...) {
    current_.reset();
    throw;
  }
  if (shown) {
    const std::function<void()> fit = std::move(c.shown);
    current_.reset();
    if (fit) fit();
    return;
  }
  if (++c.next < c.legs.size()) {
    Queue();
  } else {
    current_.reset();
  }
}

void Decoder::Settle() {
  while (current_) {
    {
      std::unique_lock<std::mutex> lock(shared_->mutex);
      shared_->changed.wait(lock, [&] { return shared_->done.has_value(); });
    }
    Deliver();
  }
  // A superseded part may still run in its host: the hosts are free only
  // once it has ended. Its answer is not wanted.
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->changed.wait(lock, [&] { return !shared_->working; });
  shared_->done.reset();
}

void Decoder::Cancel() {
  Supersede();
  std::unique_lock<std::mutex> lock(shared_->mutex);
  if (shared_->working) {
    host_.Interrupt();
    shared_->changed.wait(lock, [&] { return !shared_->working; });
    host_.ClearInterrupt();
  }
  shared_->done.reset();
}

}  // namespace picture
