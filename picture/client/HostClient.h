// The window's side of the picture host, one object per form: starts the
// host process when a request needs one, sends each request and waits for
// its answer, and ends and replaces a host that dies, does not answer in
// time, grows past its memory limit or answers what does not hold. The
// module that was running then, or else the one it ran last, is blamed: this
// client never lets it be loaded again (a library module then counts as
// missing). Nothing is ever shown to the user about any of this.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/core/KeptTarget.h"
#include "picture/core/Protocol.h"
#include "platform/process/SharedMemory.h"

class ChildProcess;

namespace picture {

struct HostSettings {
  // The host's program; empty: setup-runtime/picture-host beside the running
  // program.
  std::string program;
  // How long one request may take, from sending it to its answer, whatever
  // runs in the host meanwhile; a host that has not answered by then is
  // ended. A legitimate picture of 100 megapixels decodes in about a second
  // on a two-core machine (three in a sanitizer build), and binding the
  // library takes milliseconds; ten seconds leave room for a slow disk and a
  // busy machine, and are still a wait a user accepts once.
  std::chrono::milliseconds timeLimit{10'000};
  // How long ending a host may take (releasing the library, which runs the
  // modules' finalisers, then its own exit) before it is killed. Unloading
  // the library takes milliseconds; more than this would be noticed as a
  // window that does not go.
  std::chrono::milliseconds endLimit{2'000};
  // How much memory the host may use. A 100-megapixel picture takes about
  // 800 MB in the host (the library's copy and the bitmap); twice that leaves
  // room, and a bomb ends at it.
  size_t memoryLimit = size_t{2} << 30;

  // The client of the Windows twin (the same host for Windows modules, run
  // under Wine behind its bridge) rather than of the native host.
  bool windowsTwin = false;
  // The twin's bridge and the twin; empty: setup-runtime/twin-bridge and
  // setup-runtime/picture-twin.exe beside the running program.
  std::string twinBridge;
  std::string twinProgram;
  // The Wine prefix; empty: chosen by TwinPrefix (ModuleHosts.h).
  std::string winePrefix;
  // How long Wine may take to start the twin. It counts against no request
  // and blames no module: a first start prepares the prefix (8 to 10 seconds
  // and more on a slow disk), later ones take about half a second.
  std::chrono::milliseconds startLimit{120'000};
};

// The settings each new client takes (tests and benchmarks change them).
HostSettings& DefaultHostSettings();

// An answer to a picture request, with the pixels that came along.
struct ShowAnswer {
  picturehost::ShowOutcome outcome;
  ReceivedBlock pixels;  // when the target changed
};

// The window's bitmap as an answer left it: which one, at which version.
struct BitmapState {
  const void* bitmap = nullptr;
  unsigned long long version = 0;
  bool operator==(const BitmapState&) const = default;
};

class HostClient {
 public:
  explicit HostClient(HostSettings settings = DefaultHostSettings());
  ~HostClient();  // ends the host
  HostClient(const HostClient&) = delete;
  HostClient& operator=(const HostClient&) = delete;

  // Starts a host and binds the imaging library of the installer's folder
  // (or of `folder`, a host path) ahead of the form, without waiting, so that
  // both overlap the window's own start. Never fails; a host that cannot
  // start is left for the form.
  static void StartAhead();
  static void StartAhead(const std::string& folder);
  // The client started ahead that waits for its form, or null.
  static HostClient* Ahead();
  // The client for a new form: the one started ahead when there is one,
  // else a fresh one.
  static std::unique_ptr<HostClient> ForForm();

  // Starts a host and sends it the bind of `folder` (a host path) without
  // waiting for the answer; a later Bind of the same folder takes it over.
  void BindAhead(const std::string& folder);
  // Binds the imaging library in the host with `folder` current. Nothing
  // waits for it here: the answer is read before the next request, so that
  // neither a module nor Wine's start holds up the window.
  void Bind(const std::string& folder);
  // Releases the library and ends the host.
  void Release();

  // Sends one picture request with the target's pixels and waits for the
  // outcome. Nothing when there is no host or it failed on the way (it has
  // been ended then).
  std::optional<ShowAnswer> Show(picturehost::ShowRequest request, const SharedMemory& targetPixels);

  // The running host's binding (tests); empty when there is no host.
  picturehost::BindingReport Describe();

  // Makes a wait on this client's host (and its twin's), on whatever thread
  // it runs, end within a moment: the host is ended and nothing is blamed.
  // Holds until ClearInterrupt.
  void Interrupt();
  void ClearInterrupt();

  // Ends the host after an answer that did not hold (its pixels could not
  // be read as it described them).
  void Abandon() { EndHost(); }

  // The window's target as the running host's last answer left it.
  KeptTarget<BitmapState>& KeptBitmap() { return kept_; }

  // The module files blamed so far.
  const std::vector<std::string>& BlamedModules() const { return blamed_; }
  // The running host's process id, or 0.
  pid_t HostPid() const;

  // The client of the Windows twin that goes with this one (made on first
  // use, ended with this one). Only a client of the native host has one.
  HostClient& Twin();
  // The twin's client when one was made, else null.
  HostClient* TwinIfMade() { return twin_.get(); }

 private:
  bool StartHost();
  void EndHost();
  void Blame(const std::string& module);
  using Deadline = std::chrono::steady_clock::time_point;
  Deadline RequestDeadline() const;
  std::optional<std::string> Await(int* answerFd, Deadline deadline);
  std::optional<std::string> Send(const std::string& message, int fd, int* answerFd, Deadline deadline);
  bool SendBind();
  void DropBindAhead();
  void FinishBind(Deadline deadline);
  bool ReadyHost();

  HostSettings settings_;
  std::vector<std::string> blamed_;
  std::unique_ptr<ChildProcess> host_;
  // The library is bound for the form: a new host binds it again first.
  bool bound_ = false;
  std::string boundFolder_;
  // A bind that was sent and whose answer is still to be read: what it
  // bound, the modules it was told to refuse, and whether the form's Bind
  // took it over (else it was sent ahead of the form).
  struct PendingBind {
    bool pending = false;
    std::string folder;
    std::vector<std::string> refused;
    bool forForm = false;
  } ahead_;
  std::atomic<bool> interrupted_{false};
  KeptTarget<BitmapState> kept_;
  // A twin that has not said it is ready yet, and until when it may take.
  bool starting_ = false;
  Deadline startDeadline_{};
  std::unique_ptr<HostClient> twin_;
};

}  // namespace picture
