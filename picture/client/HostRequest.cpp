#include "picture/client/HostRequest.h"

#include <optional>
#include <string>
#include <vector>

#include "picture/client/HostClient.h"
#include "picture/client/ModuleHosts.h"
#include "platform/base/Classes.h"
#include "platform/base/Exception.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace picture {

namespace {

// A name with a drive or from a drive's root, which the twin's drives
// would not find.
bool IsFullPath(const std::string& name) {
  return name.find(':') != std::string::npos || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

// The target's pixels for a host that does not keep them, read under the
// access's lock; false when the request is no longer wanted.
bool ReadTarget(const Leg& leg, const TBitmap* target, const TargetAccess& access, picturehost::ShowRequest& ask,
                SharedMemory& current) {
  std::unique_lock<std::mutex> locked;
  if (access.lock != nullptr) locked = std::unique_lock<std::mutex>(*access.lock);
  if (access.wanted && !access.wanted()) return false;
  KeptTarget<BitmapState>& kept = leg.host->KeptBitmap();
  ask.target = picturehost::Pixels{target->Width(), target->Height(), target->StoredWidth(), target->StoredHeight()};
  ask.keptToken = kept.TokenOf(BitmapState{target, target->Version()});
  // The host takes what it kept for the token: it is no longer kept there.
  kept.Forget();
  if (ask.keptToken == 0 && ask.target.Bytes() > 0) {
    current = SharedMemory::Create(ask.target.Bytes());
    if (current.Data() != nullptr) {
      target->CopyPixels(current.Data());
    } else {
      ask.target.storedWidth = ask.target.storedHeight = 0;
      current = SharedMemory();
    }
  }
  return true;
}

// One attempt at a part of the request: what goes to its host, with the
// target's pixels unless the host keeps them.
std::optional<ShowAnswer> Attempt(const Leg& leg, const HostRequest& request, const TBitmap* target,
                                  const TargetAccess& access) {
  picturehost::ShowRequest ask;
  ask.fileName = request.fileName;
  ask.folder = leg.folder;
  if (leg.twin && IsFullPath(request.fileName)) {
    // The twin's drives are Wine's: a full path goes as the host path it
    // stands for. A relative one is found from the current folder there, as
    // here (the request's, or the installer's around the plug-ins).
    if (const auto resolved = paths::Resolve(request.fileName)) ask.fileName = resolved->host;
  }
  ask.tryLibrary = leg.tryLibrary;
  ask.tryPlugins = leg.tryPlugins;
  ask.pluginsFromInstallerFolder = request.pluginsFromInstallerFolder;
  ask.plugins = leg.plugins;
  ask.drawn = request.drawn;
  ask.panelWidth = request.panelWidth;
  ask.panelHeight = request.panelHeight;
  SharedMemory current;
  if (!ReadTarget(leg, target, access, ask, current)) return std::nullopt;
  return leg.host->Show(std::move(ask), current);
}

}  // namespace

// When no Windows module takes part, the native host runs it all as one,
// with the plug-ins named as the list names them. Otherwise a plug-in goes to the
// host its file is for (the twin gets its path) and one that no host can
// load is left out; neighbours in one host stay one part.
std::vector<Leg> PlanLegs(HostClient& native, const HostRequest& request) {
  const std::string folder = GetCurrentHostDir();
  std::vector<std::string> names;
  for (int i = 0; request.plugins != nullptr && i < request.pluginCount && i < request.plugins->Count(); ++i) {
    names.push_back(request.plugins->Strings(i));
  }
  const bool libraryInTwin = request.tryLibrary && HostOfLibrary(folder) == ModuleHost::Twin;
  std::vector<HostedModule> hosted;
  bool anyTwin = libraryInTwin;
  for (const std::string& name : names) {
    hosted.push_back(HostOfModule(name, request.pluginsFromInstallerFolder));
    anyTwin = anyTwin || hosted.back().host == ModuleHost::Twin;
  }
  if (!anyTwin) return {Leg{&native, false, request.tryLibrary, true, names, folder}};

  std::vector<Leg> legs;
  if (request.tryLibrary) {
    legs.push_back(Leg{libraryInTwin ? &native.Twin() : &native, libraryInTwin, true, false, {}, folder});
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (hosted[i].host == ModuleHost::None) continue;
    const bool twin = hosted[i].host == ModuleHost::Twin;
    if (legs.empty() || legs.back().twin != twin) {
      legs.push_back(Leg{twin ? &native.Twin() : &native, twin, false, true, {}, folder});
    }
    legs.back().tryPlugins = true;
    legs.back().plugins.push_back(twin ? hosted[i].hostPath : names[i]);
  }
  return legs;
}

std::optional<ShowAnswer> RunLeg(const Leg& leg, const HostRequest& request, const TBitmap* target,
                                 const TargetAccess& access) {
  HostClient& host = *leg.host;
  for (;;) {
    const size_t blamed = host.BlamedModules().size();
    if (auto answer = Attempt(leg, request, target, access)) return answer;
    if (access.wanted && !access.wanted()) return std::nullopt;
    // A module ended its host: the same request goes on in a fresh host, in
    // which that module counts as one that cannot be loaded, so the next way
    // or plug-in gets its turn. Each round blames one more module, so the
    // rounds end.
    if (host.BlamedModules().size() == blamed) return std::nullopt;
  }
}

bool ApplyLeg(const Leg& leg, const HostRequest& request, std::optional<ShowAnswer>& answer, TBitmap* target) {
  if (!answer) return false;
  HostClient& host = *leg.host;
  const picturehost::ShowOutcome& outcome = answer->outcome;
  if (outcome.imageSized && request.image != nullptr) {
    request.image->SetWidth(outcome.imageWidth);
    request.image->SetHeight(outcome.imageHeight);
  }
  if (outcome.targetChanged) {
    const picturehost::Pixels& p = outcome.target;
    const bool read = target->AssignPixels(p.width, p.height, p.storedWidth, p.storedHeight,
                                           [&](unsigned char* pixels, size_t bytes) {
                                             return bytes == p.Bytes() && answer->pixels.ReadInto(pixels, bytes);
                                           });
    if (!read) {
      // The pixels are not what the answer said: that picture failed.
      host.Abandon();
      return false;
    }
  }
  host.KeptBitmap().KeepAs(outcome.token, BitmapState{target, target->Version()});
  if (outcome.bitmapFailed) throw EOutOfResources(outcome.bitmapError);
  return outcome.shown;
}

bool DecodeInHost(HostClient& host, const HostRequest& request, TBitmap* target) {
  for (const Leg& leg : PlanLegs(host, request)) {
    auto answer = RunLeg(leg, request, target);
    if (ApplyLeg(leg, request, answer, target)) return true;
  }
  return false;
}

}  // namespace picture
