#include "picture/client/HostClient.h"

#include "platform/process/Child.h"
#include "platform/system/Files.h"
#include "platform/system/Root.h"
#include "platform/text/Text.h"
#include "setup_window/WorkingFolder.h"

namespace picture {
namespace {

using namespace picturehost;

// While waiting with the memory limit watched from here, how often to look.
constexpr int kMemoryLookMs = 20;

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
  if (!module.empty() && module != "?") blamed_.push_back(module);
}

void HostClient::EndHost() {
  if (host_) host_->Kill();
  host_.reset();
  ahead_.pending = false;
  kept_.Forget();
}

bool HostClient::StartHost() {
  if (host_) return true;
  const std::string program =
      settings_.program.empty() ? ProgramFolder() + "/setup-runtime/picture-host" : settings_.program;
  host_ = ChildProcess::Start(program,
                              {std::string(ExecutablePath()), std::to_string(static_cast<int>(ActiveCodePage())),
                               WinRoot::Instance().HostPath()},
                              settings_.memoryLimit);
  return host_ != nullptr;
}

// Waits for the host's next answer that is not an activity report. While
// the host runs module code, that code has the time limit; a host that
// dies, goes silent past it or grows too large is ended and the module it
// was running is blamed.
std::optional<std::string> HostClient::Await(int* answerFd) {
  if (!host_) return std::nullopt;
  const bool watchMemory = !ChildProcess::AddressLimitApplies();
  using Clock = std::chrono::steady_clock;
  std::string inModule;
  Clock::time_point deadline{};
  for (;;) {
    int wait = -1;
    if (!inModule.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    if (watchMemory && (wait < 0 || wait > kMemoryLookMs)) wait = kMemoryLookMs;

    std::string answer;
    int received = -1;
    const Channel::Received got = host_->Link().Receive(answer, &received, wait);
    if (got == Channel::Received::Message) {
      if (KindOf(answer) == ActivityReport::kKind) {
        if (received >= 0) SharedMemory::Map(received, 0);
        const auto activity = Decode<ActivityReport>(answer);
        inModule = activity ? activity->modulePath : std::string();
        deadline = Clock::now() + settings_.timeLimit;
        continue;
      }
      if (answerFd != nullptr) {
        *answerFd = received;
      } else if (received >= 0) {
        SharedMemory::Map(received, 0);
      }
      return answer;
    }
    const bool overdue = !inModule.empty() && Clock::now() >= deadline;
    const bool tooLarge = watchMemory && host_->ResidentBytes() > settings_.memoryLimit;
    if (got == Channel::Received::TimedOut && !overdue && !tooLarge) continue;
    Blame(inModule);
    EndHost();
    return std::nullopt;
  }
}

// Sends `message` and waits for its answer.
std::optional<std::string> HostClient::Send(const std::string& message, int fd, int* answerFd) {
  if (!host_) return std::nullopt;
  if (!host_->Link().Send(message, fd)) {
    EndHost();
    return std::nullopt;
  }
  return Await(answerFd);
}

bool HostClient::SendBind() { return Send(Encode(BindRequest{boundFolder_, blamed_}), -1, nullptr).has_value(); }

// A host bound ahead of a form that did not bind the same library is of no
// use: it is ended, and the form's requests start afresh.
void HostClient::DropBindAhead() {
  if (!ahead_.pending) return;
  ahead_.pending = false;
  EndHost();
}

// A host with the library bound when the form has it bound.
bool HostClient::ReadyHost() {
  if (host_) return true;
  if (!StartHost()) return false;
  return !bound_ || SendBind();
}

void HostClient::BindAhead(const std::string& folder) {
  if (host_ || bound_ || !StartHost()) return;
  if (!host_->Link().Send(Encode(BindRequest{folder, blamed_}), -1)) {
    EndHost();
    return;
  }
  ahead_ = {true, folder, blamed_};
}

void HostClient::Bind(const std::string& folder) {
  bound_ = true;
  boundFolder_ = folder;
  if (ahead_.pending && host_ && folder == ahead_.folder && blamed_ == ahead_.refused) {
    ahead_.pending = false;
    // The bind sent ahead is this one: only its answer is left to read. A
    // module that fails it is blamed as in any bind.
    Await(nullptr);
    return;
  }
  DropBindAhead();
  if (host_) {
    SendBind();
  } else {
    ReadyHost();
  }
}

void HostClient::Release() {
  DropBindAhead();
  if (host_ && bound_) Send(Encode(ReleaseRequest{}), -1, nullptr);
  bound_ = false;
  if (host_) {
    Send(Encode(QuitRequest{}), -1, nullptr);
    if (host_ && !host_->WaitForExit(1000)) host_->Kill();
  }
  EndHost();
}

std::optional<ShowAnswer> HostClient::Show(ShowRequest request, const SharedMemory& targetPixels) {
  DropBindAhead();
  if (!ReadyHost()) return std::nullopt;
  request.refused = blamed_;
  int fd = -1;
  const auto answer = Send(Encode(request), targetPixels.Valid() ? targetPixels.Fd() : -1, &fd);
  if (!answer) return std::nullopt;
  auto outcome = Decode<ShowOutcome>(*answer);
  if (!outcome) {
    if (fd >= 0) SharedMemory::Map(fd, 0);
    EndHost();
    return std::nullopt;
  }
  ShowAnswer result{std::move(*outcome), SharedMemory()};
  if (result.outcome.targetChanged) {
    result.pixels = SharedMemory::Map(fd, result.outcome.target.Bytes());
    if (result.outcome.target.Bytes() > 0 && result.pixels.Data() == nullptr) {
      EndHost();
      return std::nullopt;
    }
  } else if (fd >= 0) {
    SharedMemory::Map(fd, 0);
  }
  return result;
}

BindingReport HostClient::Describe() {
  DropBindAhead();
  if (!host_) return {};
  const auto answer = Send(Encode(DescribeRequest{}), -1, nullptr);
  if (!answer) return {};
  return Decode<BindingReport>(*answer).value_or(BindingReport{});
}

}  // namespace picture
