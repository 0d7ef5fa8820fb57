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

#include <string>
#include <utility>

#include "TwinFolders.h"
#include "StreamChannel.h"
#include "WinePaths.h"
#include "picture/core/Protocol.h"
#include "picture/host/RequestLoop.h"
#include "platform/modules/Activity.h"

namespace {

using namespace picturehost;

// The window's channel through the bridge: pixels travel as bytes after
// their message. Local memory is Windows' own here: its blocks are not
// counted.
class StreamLink : public WindowLink {
 public:
  explicit StreamLink(twin::StreamChannel& channel) : channel_(channel) {}

  bool Receive(std::string& message) override { return channel_.Receive(message, pixels_); }
  SharedMemory TakePixels(size_t bytes) override {
    SharedMemory pixels = std::move(pixels_);
    return pixels.Size() >= bytes ? std::move(pixels) : SharedMemory();
  }
  bool Send(const std::string& message) override { return channel_.Send(message); }
  void SendPicture(const std::string& message, const SharedMemory* pixels, size_t bytes) override {
    const bool whole = pixels != nullptr && pixels->Size() >= bytes;
    channel_.Send(message, whole ? pixels->Data() : nullptr, whole ? bytes : 0);
  }
  // The window names the plug-ins, and a picture named by a full path, by
  // host path: they become the Windows paths the modules see. A picture named
  // relatively stays so, and is found from the current folder, as in the
  // native host. What Wine cannot name stays as it is, and does not load.
  ShowRequest ForModules(ShowRequest request) const override {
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

 private:
  twin::StreamChannel& channel_;
  SharedMemory pixels_;
};

twin::StreamChannel* channelToWindow = nullptr;

void TellActivity(const std::string& modulePath) { channelToWindow->Send(Encode(ActivityReport{modulePath})); }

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
  StreamLink link(channel);
  return ServeRequests(link);
}
