/*
 * Builds a host request from the caller's request and target bitmap, sends it with the target's
 * pixels, then applies the outcome to Image1 and the target. A file-wide record remembers the
 * target as the host's last answer left it. While that bitmap is unchanged and the same host
 * process runs, only a token travels and no pixels do. A failed exchange forgets the record.
 */
#include "picture/HostRequest.h"

#include "picture/HostClient.h"
#include "platform/base/Classes.h"
#include "platform/base/Exception.h"
#include "platform/system/Files.h"

namespace picture {
namespace {

// The target as the host's last answer left it: while it stays so, the host
// uses its own copy and no pixels travel.
struct Kept {
  const TBitmap* bitmap = nullptr;
  unsigned long long version = 0;
  pid_t host = 0;
  int32_t token = 0;
} kept;

}  // namespace

bool DecodeInHost(const HostRequest& request, TBitmap* target) {
  picturehost::ShowRequest ask;
  ask.fileName = request.fileName;
  ask.folder = GetCurrentHostDir();
  ask.tryLibrary = request.tryLibrary;
  ask.tryPlugins = true;
  ask.pluginsFromInstallerFolder = request.pluginsFromInstallerFolder;
  // Takes at most pluginCount names, and never more than the list holds.
  for (int i = 0; request.plugins != nullptr && i < request.pluginCount && i < request.plugins->Count(); ++i) {
    ask.plugins.push_back(request.plugins->Strings(i));
  }
  ask.panelWidth = request.panelWidth;
  ask.panelHeight = request.panelHeight;
  ask.target = picturehost::Pixels{target->Width(), target->Height(), target->StoredWidth(), target->StoredHeight()};

  SharedMemory current;
  // A restarted host has a new pid, so it gets pixels again even when the bitmap's version is
  // unchanged.
  const bool unchanged = kept.bitmap == target && kept.version == target->Version() && kept.host != 0 &&
                         kept.host == picturehost::HostPid();
  if (unchanged) {
    ask.keptToken = kept.token;
  } else if (ask.target.Bytes() > 0) {
    current = SharedMemory::Create(ask.target.Bytes());
    if (current.Data() != nullptr) {
      target->CopyPixels(current.Data());
    } else {
      // Without shared memory the request says no stored pixels travel, so the host is not told of
      // pixels it cannot read.
      ask.target.storedWidth = ask.target.storedHeight = 0;
      current = SharedMemory();
    }
  }

  SharedMemory pixels;
  const auto outcome = picturehost::Show(std::move(ask), current, pixels);
  if (!outcome) {
    kept = Kept{};
    return false;
  }
  if (outcome->imageSized && request.image != nullptr) {
    request.image->SetWidth(outcome->imageWidth);
    request.image->SetHeight(outcome->imageHeight);
  }
  if (outcome->targetChanged) {
    const picturehost::Pixels& p = outcome->target;
    target->AssignPixels(p.width, p.height, p.storedWidth, p.storedHeight, pixels.Data());
  }
  // Recorded before the sizing error below is thrown, because the target already holds what this
  // answer left.
  kept = Kept{target, target->Version(), picturehost::HostPid(), outcome->token};
  if (outcome->bitmapFailed) throw EOutOfResources(outcome->bitmapError);
  return outcome->shown;
}

}  // namespace picture
