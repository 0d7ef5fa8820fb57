#include "picture/HostClient.h"

#include <memory>

#include "platform/process/Child.h"
#include "platform/system/Files.h"
#include "platform/system/Root.h"
#include "platform/text/Text.h"

namespace picturehost {
namespace {

// A legitimate picture of 100 megapixels decodes in about a second on a
// two-core machine (three in a sanitizer build); ten seconds leave room for
// a slow disk and a busy machine, and are still a wait a user accepts once.
std::chrono::milliseconds timeLimit{10'000};
// Such a picture takes about 800 MB in the host (the library's copy and the
// bitmap); twice that leaves room, and a bomb ends at it.
size_t memoryLimit = size_t{2} << 30;
std::string program;
std::vector<std::string> blamed;

std::unique_ptr<ChildProcess> host;
// The library is bound for the form: a new host binds it again first.
bool bound = false;
std::string boundFolder;
// A bind that StartAhead sent and whose answer is still to be read: what it
// bound, and the modules it was told to refuse.
struct BindAhead {
  bool pending = false;
  std::string folder;
  std::vector<std::string> refused;
} ahead;

// While waiting with the memory limit watched from here, how often to look.
constexpr int kMemoryLookMs = 20;

std::string Program() {
  if (!program.empty()) return program;
  return ProgramFolder() + "/setup-runtime/picture-host";
}

void Blame(const std::string& module) {
  if (!module.empty() && module != "?") blamed.push_back(module);
}

void EndHost() {
  if (host) host->Kill();
  host.reset();
  ahead.pending = false;
}

bool StartHost() {
  if (host) return true;
  host = ChildProcess::Start(Program(),
                             {std::string(ExecutablePath()), std::to_string(static_cast<int>(ActiveCodePage())),
                              WinRoot::Instance().HostPath()},
                             memoryLimit);
  return host != nullptr;
}

// Waits for the host's next answer that is not an activity report. While
// the host runs module code, that code has the time limit; a host that
// dies, goes silent past it or grows too large is ended and the module it
// was running is blamed.
std::optional<std::string> Await(int* answerFd) {
  if (!host) return std::nullopt;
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
    const Channel::Received got = host->Link().Receive(answer, &received, wait);
    if (got == Channel::Received::Message) {
      Reader in(answer);
      if (static_cast<Say>(in.Kind()) == Say::Activity) {
        if (received >= 0) SharedMemory::Map(received, 0);
        inModule = in.Text();
        deadline = Clock::now() + timeLimit;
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
    const bool tooLarge = watchMemory && host->ResidentBytes() > memoryLimit;
    if (got == Channel::Received::TimedOut && !overdue && !tooLarge) continue;
    Blame(inModule);
    EndHost();
    return std::nullopt;
  }
}

// Sends `message` and waits for its answer.
std::optional<std::string> Exchange(const std::string& message, int fd, int* answerFd) {
  if (!host) return std::nullopt;
  if (!host->Link().Send(message, fd)) {
    EndHost();
    return std::nullopt;
  }
  return Await(answerFd);
}

bool SendBind() {
  const BindRequest request{boundFolder, blamed};
  return Exchange(Encode(request), -1, nullptr).has_value();
}

// A host bound ahead of a form that did not bind the same library is of no
// use: it is ended, and the form's requests start afresh.
void DropBindAhead() {
  if (!ahead.pending) return;
  ahead.pending = false;
  EndHost();
}

// A host with the library bound when the form has it bound.
bool ReadyHost() {
  if (host) return true;
  if (!StartHost()) return false;
  return !bound || SendBind();
}

}  // namespace

void StartAhead(const std::string& folder) {
  if (host || bound || !StartHost()) return;
  if (!host->Link().Send(Encode(BindRequest{folder, blamed}), -1)) {
    EndHost();
    return;
  }
  ahead = {true, folder, blamed};
}

void Bind(const std::string& folder) {
  bound = true;
  boundFolder = folder;
  if (ahead.pending && host && folder == ahead.folder && blamed == ahead.refused) {
    ahead.pending = false;
    // The bind sent ahead is this one: only its answer is left to read. A
    // module that fails it is blamed as in any bind.
    Await(nullptr);
    return;
  }
  DropBindAhead();
  if (host) {
    SendBind();
  } else {
    ReadyHost();
  }
}

void Release() {
  DropBindAhead();
  if (host && bound) Exchange(Writer(static_cast<uint8_t>(Ask::Release)).Bytes(), -1, nullptr);
  bound = false;
  if (host) {
    Exchange(Writer(static_cast<uint8_t>(Ask::Quit)).Bytes(), -1, nullptr);
    if (host && !host->WaitForExit(1000)) host->Kill();
  }
  host.reset();
}

std::optional<ShowOutcome> Show(ShowRequest request, const SharedMemory& targetPixels, SharedMemory& pixels) {
  DropBindAhead();
  if (!ReadyHost()) return std::nullopt;
  request.refused = blamed;
  int fd = -1;
  const auto answer = Exchange(Encode(request), targetPixels.Valid() ? targetPixels.Fd() : -1, &fd);
  if (!answer) return std::nullopt;
  Reader in(*answer);
  ShowOutcome outcome = DecodeShowOutcome(in);
  if (static_cast<Say>(in.Kind()) != Say::Picture || !in.Ok()) {
    if (fd >= 0) SharedMemory::Map(fd, 0);
    EndHost();
    return std::nullopt;
  }
  if (outcome.targetChanged) {
    pixels = SharedMemory::Map(fd, outcome.target.Bytes());
    if (outcome.target.Bytes() > 0 && pixels.Data() == nullptr) {
      EndHost();
      return std::nullopt;
    }
  } else if (fd >= 0) {
    SharedMemory::Map(fd, 0);
  }
  return outcome;
}

BindingReport Describe() {
  DropBindAhead();
  if (!host) return {};
  const auto answer = Exchange(Writer(static_cast<uint8_t>(Ask::Describe)).Bytes(), -1, nullptr);
  if (!answer) return {};
  Reader in(*answer);
  return DecodeBindingReport(in);
}

void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit = limit; }
std::chrono::milliseconds TimeLimit() { return timeLimit; }
void SetMemoryLimit(size_t bytes) { memoryLimit = bytes; }
void SetProgram(const std::string& hostPath) { program = hostPath; }
const std::vector<std::string>& BlamedModules() { return blamed; }
void ForgetBlamedModules() { blamed.clear(); }
pid_t HostPid() { return host ? host->Pid() : 0; }

}  // namespace picturehost
