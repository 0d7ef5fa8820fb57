// The picture host's Windows twin: the same host for Windows modules (the
// imaging library and image plug-ins built as 32-bit Windows DLLs), run
// under Wine. It runs the ways of the native host, compiled as Windows code,
// and speaks the same messages on its standard input and output (the window
// reaches it through its bridge, twin-bridge). It tells which module it is
// running before it runs it and answers each request; it ends when asked to
// or when its input ends.
//
//   picture-twin.exe <installer's folder, host path>
#include <windows.h>

#include <cstring>
#include <string>

#include "TwinFolders.h"
#include "StreamChannel.h"
#include "WinePaths.h"
#include "picture/core/Protocol.h"
#include "picture/host/ImageLibrary.h"
#include "picture/host/RequestFolders.h"
#include "picture/host/RunWays.h"
#include "platform/modules/Activity.h"

namespace {

using namespace picturehost;

twin::StreamChannel* channelToWindow = nullptr;

void TellActivity(const std::string& modulePath) { channelToWindow->Send(Encode(ActivityReport{modulePath})); }

void Done() { channelToWindow->Send(Encode(DoneReport{})); }

// The window names the plug-ins, and a picture named by a full path, by host
// path: they become the Windows paths the modules see. A picture named
// relatively stays so, and is found from the current folder, as in the
// native host. What Wine cannot name stays as it is, and does not load.
ShowRequest AsWindowsSees(ShowRequest request) {
  if (!request.fileName.empty() && request.fileName[0] == '/') {
    const std::string picture = twin::WindowsPathOf(request.fileName);
    if (!picture.empty()) request.fileName = picture;
  }
  for (std::string& plugin : request.plugins) {
    const std::string path = twin::WindowsPathOf(plugin);
    if (!path.empty()) plugin = path;
  }
  return request;
}

void Show(const ShowRequest& request, SharedMemory targetPixels) {
  const SharedMemory* pixels = nullptr;
  const ShowOutcome outcome = ShowKeepingTarget(AsWindowsSees(request), std::move(targetPixels), &pixels);
  const size_t bytes = outcome.targetChanged ? outcome.target.Bytes() : 0;
  const bool whole = pixels != nullptr && pixels->Size() >= bytes;
  channelToWindow->Send(Encode(outcome), whole ? pixels->Data() : nullptr, whole ? bytes : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // The protocol owns the standard streams: a module that writes to its
  // standard output writes to the error stream instead, and one that reads
  // its input reads nothing.
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  // A module that faults outside every guard ends the twin without a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

  twin::StreamChannel channel(in, out);
  channelToWindow = &channel;
  twin::SetInstallerFolder(twin::WindowsPathOf(argv[1]));
  modules::SetActivityWatcher(TellActivity);
  if (!channel.Send(Encode(ReadyReport{}))) return 0;

  for (;;) {
    std::string message;
    SharedMemory pixels;
    if (!channel.Receive(message, pixels)) break;
    switch (KindOf(message)) {
      case BindRequest::kKind: {
        const auto request = Decode<BindRequest>(message);
        if (!request) return 3;
        modules::SetRefusedFiles(request->refused);
        EnterRequestFolder(request->folder);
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
        Show(*request, std::move(pixels));
        break;
      }
      case DescribeRequest::kKind: {
        // Local memory is Windows' own here: its blocks are not counted.
        BindingReport report = imagelibrary::Describe();
        report.liveBlocks = -1;
        channel.Send(Encode(report));
        break;
      }
      case QuitRequest::kKind:
        Done();
        return 0;
      default:
        return 3;  // not from the window
    }
  }
  return 0;
}
