// The window's side of the picture host: starts the host process when a
// request needs one, sends each request and waits for its answer, and ends
// and replaces a host that dies, stops answering while it runs a module, or
// grows past its memory limit. The module that was running then is blamed:
// it is never loaded again in this run (a library module then counts as
// missing). Nothing is ever shown to the user about any of this.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "picture/HostProtocol.h"
#include "platform/process/SharedMemory.h"

namespace picturehost {

// Starts the host and binds the imaging library of `folder` ahead of the
// form, without waiting, so that both overlap the window's own start. The
// form's Bind of the same folder then only reads the answer; any other
// request first ends such a host. A host that cannot start is left for the
// form's first request.
void StartAhead(const std::string& folder);
// Binds the imaging library in the host with `folder` (a host path) current.
void Bind(const std::string& folder);
// Releases the library and ends the host.
void Release();

// Sends one picture request with the target's pixels and waits for the
// outcome; the outcome's pixels come in `pixels`. Nothing when there is no
// host or it failed on the way (it has been ended then).
std::optional<ShowOutcome> Show(ShowRequest request, const SharedMemory& targetPixels, SharedMemory& pixels);

// The running host's binding (tests); empty when there is no host.
BindingReport Describe();

// Settings and what tests look at.
// How long module code may run before its host is ended (10 s by default).
void SetTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds TimeLimit();
// How much memory the host may use (2 GiB by default).
void SetMemoryLimit(size_t bytes);
// The host's program (by default setup-runtime/picture-host beside the
// running program).
void SetProgram(const std::string& hostPath);
// The module files blamed so far, and forgetting them (tests start afresh).
const std::vector<std::string>& BlamedModules();
void ForgetBlamedModules();
// The running host's process id, or 0.
pid_t HostPid();

}  // namespace picturehost
