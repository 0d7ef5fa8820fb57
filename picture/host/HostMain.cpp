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
#include <string>

#include "picture/core/Protocol.h"
#include "picture/host/HostBitmap.h"
#include "picture/host/ImageLibrary.h"
#include "picture/host/RunWays.h"
#include "platform/modules/Activity.h"
#include "platform/modules/LocalMemory.h"
#include "platform/process/Channel.h"
#include "platform/system/Files.h"
#include "platform/system/Root.h"
#include "platform/text/Text.h"

namespace {

using namespace picturehost;

Channel* channelToWindow = nullptr;

void TellActivity(const std::string& modulePath) { channelToWindow->Send(Encode(ActivityReport{modulePath})); }

void Show(const ShowRequest& request, SharedMemory targetPixels) {
  const SharedMemory* pixels = nullptr;
  const ShowOutcome outcome = ShowKeepingTarget(request, std::move(targetPixels), &pixels);
  channelToWindow->Send(Encode(outcome), pixels != nullptr ? pixels->Fd() : -1);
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
