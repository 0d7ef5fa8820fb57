/*
 * Reads each message from the window, dispatches it by kind and answers it: binding or releasing
 * the imaging library, showing a picture, describing the binding. A message that does not decode,
 * or an unknown kind, ends the loop with status 3.
 */
#include "picture/host/RequestLoop.h"

#include <utility>

#include "picture/host/ImageLibrary.h"
#include "picture/host/RequestFolders.h"
#include "picture/host/RunWays.h"
#include "platform/modules/Activity.h"

namespace picturehost {
namespace {

void Show(WindowLink& link, const ShowRequest& request) {
  const SharedMemory* pixels = nullptr;
  // The pixels are taken straight after their request, before the next Receive; ShowKeepingTarget
  // leaves them unused when a kept copy matches the target.
  const ShowOutcome outcome =
      ShowKeepingTarget(link.ForModules(request), link.TakePixels(request.target.Bytes()), &pixels);
  // Pixel bytes are announced only when the target changed; otherwise the window reads none.
  link.SendPicture(Encode(outcome), pixels, outcome.targetChanged ? outcome.target.Bytes() : 0);
}

}  // namespace

int ServeRequests(WindowLink& link) {
  // Encoded once and reused as the answer to bind, release and quit.
  const std::string done = Encode(DoneReport{});
  for (;;) {
    std::string message;
    if (!link.Receive(message)) return 0;
    switch (KindOf(message)) {
      case BindRequest::kKind: {
        const auto request = Decode<BindRequest>(message);
        if (!request) return 3;
        modules::SetRefusedFiles(request->refused);
        EnterRequestFolder(request->folder);
        imagelibrary::LoadImageLibrary();
        link.Send(done);
        break;
      }
      case ReleaseRequest::kKind:
        imagelibrary::FreeImageLibrary();
        link.Send(done);
        break;
      case ShowRequest::kKind: {
        const auto request = Decode<ShowRequest>(message);
        if (!request) return 3;
        Show(link, *request);
        break;
      }
      case DescribeRequest::kKind: {
        BindingReport report = imagelibrary::Describe();
        report.liveBlocks = link.LiveBlocks();
        link.Send(Encode(report));
        break;
      }
      case QuitRequest::kKind:
        link.Send(done);
        return 0;
      default:
        return 3;  // not from the window
    }
  }
}

}  // namespace picturehost
