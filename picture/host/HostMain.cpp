// The picture host: a process of its own that loads the imaging library and
// the image plug-ins and decodes pictures through them for the setup window,
// so that no outside module runs in the window's process. It reads requests
// on descriptor 3, tells which module it is running before it runs it, and
// answers each request; it ends when asked to or when the window's end of
// the channel goes.
//
//   picture-host <Setup's Windows path> <code page> <root folder>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "picture/core/KeptTarget.h"
#include "picture/core/Protocol.h"
#include "picture/host/HostBitmap.h"
#include "picture/host/ImageLibrary.h"
#include "picture/host/LibraryWay.h"
#include "picture/host/PluginWay.h"
#include "platform/modules/Activity.h"
#include "platform/modules/LocalMemory.h"
#include "platform/process/Channel.h"
#include "platform/system/Files.h"
#include "platform/system/InstallerFolder.h"
#include "platform/system/Root.h"
#include "platform/text/Text.h"

namespace {

using namespace picturehost;

Channel* channelToWindow = nullptr;

void TellActivity(const std::string& modulePath) { channelToWindow->Send(Encode(ActivityReport{modulePath})); }

// The target as the last answer left it: while the window's bitmap stays as
// that answer made it, the next request uses this copy (the full picture,
// where the window holds a fitted one) instead of pixels sent along.
picture::KeptTarget<std::unique_ptr<HostBitmap>> kept;

ShowOutcome Show(const ShowRequest& request, SharedMemory targetPixels) {
  ShowOutcome outcome;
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
  HostBitmap& target = *bitmap;
  modules::SetRefusedFiles(request.refused);
  SetCurrentHostDir(request.folder);
  ImageSize image;
  try {
    if (request.tryLibrary) outcome.shown = LoadByImageLibrary(request.fileName, target, image);
    if (!outcome.shown && request.tryPlugins) {
      if (request.pluginsFromInstallerFolder) {
        // The working-folder switch: the plug-ins are the installer's.
        const AnsiString remembered = GetCurrentDir();
        SetCurrentDir(InstallerFolder());
        try {
          outcome.shown = LoadPictureByPlugin(request.fileName, request.plugins, target);
        } catch (...) {
          SetCurrentDir(remembered);
          throw;
        }
        SetCurrentDir(remembered);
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
  int handed = -1;
  if (outcome.targetChanged) handed = target.Hand(request.drawn, request.panelWidth, request.panelHeight, &outcome.target);
  outcome.token = kept.Keep(std::move(bitmap));
  channelToWindow->Send(Encode(outcome), handed);
  return outcome;
}

void Done() { channelToWindow->Send(Encode(DoneReport{})); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  SetExecutablePath(argv[1]);
  SetActiveCodePage(static_cast<CodePage>(std::atoi(argv[2])));
  setenv("WINEPREFIX", argv[3], 1);
  WinRoot::Reset();

  Channel channel(3);
  channelToWindow = &channel;
  modules::SetActivityWatcher(TellActivity);

  for (;;) {
    std::string message;
    int fd = -1;
    if (channel.Receive(message, &fd, -1) != Channel::Received::Message) break;
    switch (KindOf(message)) {
      case BindRequest::kKind: {
        const auto request = Decode<BindRequest>(message);
        if (!request) return 3;
        modules::SetRefusedFiles(request->refused);
        SetCurrentHostDir(request->folder);
        imagelibrary::LoadImageLibrary();
        Done();
        break;
      }
      case ReleaseRequest::kKind:
        imagelibrary::FreeImageLibrary();
        Done();
        break;
      case ShowRequest::kKind: {
        const auto request = Decode<ShowRequest>(message);
        if (!request) return 3;
        Show(*request, SharedMemory::Map(fd, request->target.Bytes()));
        fd = -1;
        break;
      }
      case DescribeRequest::kKind: {
        BindingReport report = imagelibrary::Describe();
        report.liveBlocks = static_cast<int32_t>(localmem::LiveBlocks());
        channel.Send(Encode(report));
        break;
      }
      case QuitRequest::kKind:
        Done();
        return 0;
      default:
        return 3;  // not from the window
    }
    if (fd >= 0) SharedMemory::Map(fd, 0);  // a descriptor nobody asked for is closed
  }
  return 0;
}
