#include "picture/client/HostClient.h"

#include <algorithm>

#include "picture/client/ModuleHosts.h"
#include "picture/core/HandedPixels.h"
#include "platform/process/Child.h"
#include "platform/system/Files.h"
#include "platform/system/InstallerFolder.h"
#include "platform/system/Paths.h"
#include "platform/system/Root.h"
#include "platform/text/Text.h"
#include "setup_window/WorkingFolder.h"

namespace picture {
namespace {

using namespace picturehost;

// While waiting with the memory limit watched from here, how often to look.
constexpr int kMemoryLookMs = 20;
// How soon a wait notices that it was interrupted.
constexpr int kInterruptLookMs = 50;

// The client started ahead of the form, until the form takes it.
std::unique_ptr<HostClient>& StartedAhead() {
  static std::unique_ptr<HostClient> client;
  return client;
}

}  // namespace

HostSettings& DefaultHostSettings() {
  static HostSettings settings;
  return settings;
}

HostClient::HostClient(HostSettings settings) : settings_(std::move(settings)) {}

HostClient::~HostClient() { EndHost(); }

HostClient& HostClient::Twin() {
  if (!twin_) {
    HostSettings settings = settings_;
    settings.windowsTwin = true;
    twin_ = std::make_unique<HostClient>(settings);
  }
  return *twin_;
}

void HostClient::StartAhead() {
  try {
    std::string folder;
    WithInstallerFolder([&] { folder = GetCurrentHostDir(); });
    StartAhead(folder);
  } catch (...) {
    // The form meets the same failure where it can be reported.
  }
}

void HostClient::StartAhead(const std::string& folder) {
  auto client = std::make_unique<HostClient>();
  client->BindAhead(folder);
  StartedAhead() = std::move(client);
}

HostClient* HostClient::Ahead() { return StartedAhead().get(); }

std::unique_ptr<HostClient> HostClient::ForForm() {
  if (StartedAhead()) return std::move(StartedAhead());
  return std::make_unique<HostClient>();
}

pid_t HostClient::HostPid() const { return host_ ? host_->Pid() : 0; }

void HostClient::Blame(const std::string& module) {
  if (module.empty() || module == "?") return;
  if (std::find(blamed_.begin(), blamed_.end(), module) == blamed_.end()) blamed_.push_back(module);
}

void HostClient::EndHost() {
  if (host_) host_->Kill();
  host_.reset();
  ahead_.pending = false;
  ahead_.forForm = false;
  starting_ = false;
  kept_.Forget();
}

bool HostClient::StartHost() {
  if (host_) return true;
  if (settings_.windowsTwin) {
    // The bridge watches the twin's memory itself: its own is small.
    const std::string runtime = ProgramFolder() + "/setup-runtime/";
    const std::string root = WinRoot::Instance().HostPath();
    std::string installer;
    if (const auto resolved = paths::Resolve(InstallerFolder())) installer = resolved->host;
    host_ = ChildProcess::Start(
        settings_.twinBridge.empty() ? runtime + "twin-bridge" : settings_.twinBridge,
        {settings_.twinProgram.empty() ? runtime + "picture-twin.exe" : settings_.twinProgram,
         settings_.winePrefix.empty() ? TwinPrefix(root) : settings_.winePrefix, installer,
         std::to_string(settings_.memoryLimit)},
        0);
    starting_ = host_ != nullptr;
    startDeadline_ = std::chrono::steady_clock::now() + settings_.startLimit;
    return host_ != nullptr;
  }
  const std::string program =
      settings_.program.empty() ? ProgramFolder() + "/setup-runtime/picture-host" : settings_.program;
  host_ = ChildProcess::Start(program,
                              {std::string(ExecutablePath()), std::to_string(static_cast<int>(ActiveCodePage())),
                               WinRoot::Instance().HostPath()},
                              settings_.memoryLimit);
  return host_ != nullptr;
}

HostClient::Deadline HostClient::RequestDeadline() const {
  return std::chrono::steady_clock::now() + settings_.timeLimit;
}

// Waits until `deadline` for the host's next answer that is not an activity
// report. A host that dies, has not answered by then or grows too large is
// ended, and the module it was running is blamed; when it was running none,
// the module it ran last for this request, whose code may still run in a
// thread of its own (one that holds the loader's lock stops the host before
// it can say which module it enters); none when no module ran for it.
std::optional<std::string> HostClient::Await(int* answerFd, Deadline deadline) {
  if (!host_) return std::nullopt;
  const bool watchMemory = !settings_.windowsTwin && !ChildProcess::AddressLimitApplies();
  using Clock = std::chrono::steady_clock;
  std::string inModule;
  std::string lastModule;
  for (;;) {
    // Checked before each receipt: a host that keeps reporting activity is
    // held to the deadline too. Until the twin is up, the wait is Wine's,
    // not the request's.
    const Deadline until = starting_ ? startDeadline_ : deadline;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    if (interrupted_) {
      EndHost();
      return std::nullopt;
    }
    int wait = std::min(static_cast<int>(left), kInterruptLookMs);
    if (watchMemory && wait > kMemoryLookMs) wait = kMemoryLookMs;

    std::string answer;
    int received = -1;
    const Channel::Received got = host_->Link().Receive(answer, &received, wait);
    if (got == Channel::Received::Message) {
      if (KindOf(answer) == ReadyReport::kKind) {
        if (received >= 0) SharedMemory::Map(received, 0);
        // What was asked meanwhile is read only now: its time starts now.
        if (starting_) deadline = Clock::now() + settings_.timeLimit;
        starting_ = false;
        continue;
      }
      if (KindOf(answer) == ActivityReport::kKind) {
        if (received >= 0) SharedMemory::Map(received, 0);
        const auto activity = Decode<ActivityReport>(answer);
        inModule = activity ? activity->modulePath : std::string();
        if (!inModule.empty()) lastModule = inModule;
        continue;
      }
      if (answerFd != nullptr) {
        *answerFd = received;
      } else if (received >= 0) {
        SharedMemory::Map(received, 0);
      }
      return answer;
    }
    const bool tooLarge = watchMemory && host_->ResidentBytes() > settings_.memoryLimit;
    if (got != Channel::Received::TimedOut || tooLarge) break;
  }
  Blame(!inModule.empty() ? inModule : lastModule);
  EndHost();
  return std::nullopt;
}

// Sends `message` and waits for its answer.
std::optional<std::string> HostClient::Send(const std::string& message, int fd, int* answerFd, Deadline deadline) {
  if (!host_) return std::nullopt;
  if (!host_->Link().Send(message, fd)) {
    EndHost();
    return std::nullopt;
  }
  return Await(answerFd, deadline);
}

bool HostClient::SendBind() {
  return Send(Encode(BindRequest{boundFolder_, blamed_}), -1, nullptr, RequestDeadline()).has_value();
}

// A host bound ahead of a form that did not bind the same library is of no
// use: it is ended, and the form's requests start afresh.
void HostClient::DropBindAhead() {
  if (!ahead_.pending || ahead_.forForm) return;
  ahead_.pending = false;
  EndHost();
}

// Reads the answer to the form's bind, when it is still to be read. A module
// that fails it is blamed as in any request.
void HostClient::FinishBind(Deadline deadline) {
  if (!ahead_.pending || !ahead_.forForm) return;
  ahead_.pending = false;
  Await(nullptr, deadline);
}

void HostClient::Interrupt() {
  interrupted_ = true;
  if (twin_) twin_->Interrupt();
}

void HostClient::ClearInterrupt() {
  interrupted_ = false;
  if (twin_) twin_->ClearInterrupt();
}

// A host with the library bound when the form has it bound.
bool HostClient::ReadyHost() {
  if (host_) return true;
  if (!StartHost()) return false;
  return !bound_ || SendBind();
}

void HostClient::BindAhead(const std::string& folder) {
  // A Windows library binds in the twin as well, so that Wine starts now,
  // beside the window's own start.
  if (!settings_.windowsTwin && HostOfLibrary(folder) == ModuleHost::Twin) Twin().BindAhead(folder);
  if (host_ || bound_ || !StartHost()) return;
  if (!host_->Link().Send(Encode(BindRequest{folder, blamed_}), -1)) {
    EndHost();
    return;
  }
  ahead_ = {true, folder, blamed_, false};
}

void HostClient::Bind(const std::string& folder) {
  if (!settings_.windowsTwin && HostOfLibrary(folder) == ModuleHost::Twin) Twin().Bind(folder);
  bound_ = true;
  boundFolder_ = folder;
  // The bind sent ahead is this one: only its answer is left to read.
  if (ahead_.pending && host_ && folder == ahead_.folder && blamed_ == ahead_.refused) {
    ahead_.forForm = true;
    return;
  }
  ahead_.forForm = false;
  DropBindAhead();
  FinishBind(RequestDeadline());
  if (!host_ && !StartHost()) return;
  if (!host_->Link().Send(Encode(BindRequest{folder, blamed_}), -1)) {
    EndHost();
    return;
  }
  ahead_ = {true, folder, blamed_, true};
}

void HostClient::Release() {
  if (twin_) twin_->Release();
  DropBindAhead();
  // A twin that Wine still starts has run nothing of a module: it is ended
  // without waiting for Wine.
  if (starting_) EndHost();
  // One bound for the whole ending: the bind's answer, the release, the
  // quit and the exit.
  const Deadline end = std::chrono::steady_clock::now() + settings_.endLimit;
  FinishBind(end);
  if (host_ && bound_) Send(Encode(ReleaseRequest{}), -1, nullptr, end);
  bound_ = false;
  if (host_) {
    Send(Encode(QuitRequest{}), -1, nullptr, end);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (host_ && !host_->WaitForExit(static_cast<int>(std::max<long long>(left.count(), 0)))) host_->Kill();
  }
  EndHost();
}

std::optional<ShowAnswer> HostClient::Show(ShowRequest request, const SharedMemory& targetPixels) {
  DropBindAhead();
  FinishBind(RequestDeadline());
  if (!ReadyHost()) return std::nullopt;
  request.refused = blamed_;
  int fd = -1;
  const auto answer =
      Send(Encode(request), targetPixels.Valid() ? targetPixels.Fd() : -1, &fd, RequestDeadline());
  if (!answer) return std::nullopt;
  ReceivedBlock pixels(fd);
  // An answer that does not read whole, or whose pixels are more than the
  // bitmap or than the window draws, or that are missing, does not hold.
  auto outcome = Decode<ShowOutcome>(*answer);
  const bool holds = outcome && (!outcome->targetChanged ||
                                 (HandedWithinRule(outcome->target, request.drawn, request.panelWidth,
                                                   request.panelHeight) &&
                                  (outcome->target.Bytes() == 0 || pixels.Valid())));
  if (!holds) {
    EndHost();
    return std::nullopt;
  }
  return ShowAnswer{std::move(*outcome), outcome->targetChanged ? std::move(pixels) : ReceivedBlock()};
}

BindingReport HostClient::Describe() {
  DropBindAhead();
  FinishBind(RequestDeadline());
  if (!host_) return {};
  const auto answer = Send(Encode(DescribeRequest{}), -1, nullptr, RequestDeadline());
  if (!answer) return {};
  return Decode<BindingReport>(*answer).value_or(BindingReport{});
}

}  // namespace picture
