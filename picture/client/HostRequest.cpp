#include "picture/client/HostRequest.h"

#include <optional>

#include "picture/client/HostClient.h"
#include "platform/base/Classes.h"
#include "platform/base/Exception.h"
#include "platform/system/Files.h"

namespace picture {

namespace {

// One attempt at the request: what goes to the host, with the target's
// pixels unless the host keeps them.
std::optional<ShowAnswer> Attempt(HostClient& host, const HostRequest& request, TBitmap* target) {
  picturehost::ShowRequest ask;
  ask.fileName = request.fileName;
  ask.folder = GetCurrentHostDir();
  ask.tryLibrary = request.tryLibrary;
  ask.tryPlugins = true;
  ask.pluginsFromInstallerFolder = request.pluginsFromInstallerFolder;
  for (int i = 0; request.plugins != nullptr && i < request.pluginCount && i < request.plugins->Count(); ++i) {
    ask.plugins.push_back(request.plugins->Strings(i));
  }
  ask.drawn = request.drawn;
  ask.panelWidth = request.panelWidth;
  ask.panelHeight = request.panelHeight;
  ask.target = picturehost::Pixels{target->Width(), target->Height(), target->StoredWidth(), target->StoredHeight()};

  SharedMemory current;
  ask.keptToken = host.KeptBitmap().TokenOf(BitmapState{target, target->Version()});
  if (ask.keptToken == 0 && ask.target.Bytes() > 0) {
    current = SharedMemory::Create(ask.target.Bytes());
    if (current.Data() != nullptr) {
      target->CopyPixels(current.Data());
    } else {
      ask.target.storedWidth = ask.target.storedHeight = 0;
      current = SharedMemory();
    }
  }
  return host.Show(std::move(ask), current);
}

}  // namespace

bool DecodeInHost(HostClient& host, const HostRequest& request, TBitmap* target) {
  std::optional<ShowAnswer> answer;
  for (;;) {
    const size_t blamed = host.BlamedModules().size();
    answer = Attempt(host, request, target);
    if (answer) break;
    host.KeptBitmap().Forget();
    // A module ended its host: the same request goes on in a fresh host, in
    // which that module counts as one that cannot be loaded, so the next way
    // or plug-in gets its turn. Each round blames one more module, so the
    // rounds end.
    if (host.BlamedModules().size() == blamed) return false;
  }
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

}  // namespace picture
