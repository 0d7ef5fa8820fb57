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
#include "picture/host/RequestLoop.h"
#include "platform/modules/Activity.h"
#include "platform/modules/LocalMemory.h"
#include "platform/process/Channel.h"
#include "platform/system/Files.h"
#include "platform/system/Root.h"
#include "platform/text/Text.h"

namespace {

using namespace picturehost;

// The window's channel: pixels travel as memory-file descriptors beside the
// messages.
class SocketLink : public WindowLink {
 public:
  explicit SocketLink(Channel& channel) : channel_(channel) {}
  ~SocketLink() override { CloseUnasked(); }

  bool Receive(std::string& message) override {
    CloseUnasked();
    return channel_.Receive(message, &fd_, -1) == Channel::Received::Message;
  }
  SharedMemory TakePixels(size_t bytes) override {
    const int fd = fd_;
    fd_ = -1;
    return SharedMemory::Map(fd, bytes);
  }
  bool Send(const std::string& message) override { return channel_.Send(message); }
  void SendPicture(const std::string& message, const SharedMemory* pixels, size_t) override {
    channel_.Send(message, pixels != nullptr ? pixels->Fd() : -1);
  }
  int32_t LiveBlocks() const override { return static_cast<int32_t>(localmem::LiveBlocks()); }

 private:
  // A descriptor that came with a message that asked for none is closed.
  void CloseUnasked() {
    if (fd_ >= 0) SharedMemory::Map(fd_, 0);
    fd_ = -1;
  }
  Channel& channel_;
  int fd_ = -1;
};

Channel* channelToWindow = nullptr;

void TellActivity(const std::string& modulePath) { channelToWindow->Send(Encode(ActivityReport{modulePath})); }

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
  SocketLink link(channel);
  return ServeRequests(link);
}
