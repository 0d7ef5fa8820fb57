#include "picture/host/RunWays.h"

#include <memory>

#include "picture/core/KeptTarget.h"
#include "picture/host/LibraryWay.h"
#include "picture/host/PluginWay.h"
#include "picture/host/RequestFolders.h"
#include "platform/modules/Activity.h"

namespace picturehost {
namespace {

// The target as the last answer left it: while the window's bitmap stays as
// that answer made it, the next request uses this copy instead of pixels
// sent along.
picture::KeptTarget<std::unique_ptr<HostBitmap>> kept;

}  // namespace

ShowOutcome RunWays(const ShowRequest& request, HostBitmap& target) {
  ShowOutcome outcome;
  modules::SetRefusedFiles(request.refused);
  EnterRequestFolder(request.folder);
  ImageSize image;
  try {
    if (request.tryLibrary) outcome.shown = LoadByImageLibrary(request.fileName, target, image);
    if (!outcome.shown && request.tryPlugins) {
      if (request.pluginsFromInstallerFolder) {
        // The working-folder switch: the plug-ins are the installer's.
        InstallerFolderCurrent installer;
        outcome.shown = LoadPictureByPlugin(request.fileName, request.plugins, target);
      } else {
        outcome.shown = LoadPictureByPlugin(request.fileName, request.plugins, target);
      }
    }
  } catch (const BitmapError& e) {
    outcome.shown = false;
    outcome.bitmapFailed = true;
    outcome.bitmapError = e.what();
  }
  outcome.imageSized = image.set;
  outcome.imageWidth = image.width;
  outcome.imageHeight = image.height;
  outcome.targetChanged = target.Changed();
  return outcome;
}

}  // namespace picturehost

namespace picturehost {

ShowOutcome ShowKeepingTarget(const ShowRequest& request, SharedMemory targetPixels, const SharedMemory** handed) {
  *handed = nullptr;
  std::unique_ptr<HostBitmap> bitmap;
  if (auto taken = kept.Take(request.keptToken);
      taken && *taken && (*taken)->Width() == request.target.width && (*taken)->Height() == request.target.height) {
    bitmap = std::move(*taken);
    bitmap->ForgetChanges();
  } else {
    bitmap = std::make_unique<HostBitmap>(request.target, std::move(targetPixels));
  }
  // A copy kept for another target is of no more use: its memory goes now.
  kept.Forget();
  ShowOutcome outcome = RunWays(request, *bitmap);
  if (outcome.targetChanged) {
    *handed = bitmap->Hand(request.drawn, request.panelWidth, request.panelHeight, &outcome.target);
  }
  outcome.token = kept.Keep(std::move(bitmap));
  return outcome;
}

}  // namespace picturehost
