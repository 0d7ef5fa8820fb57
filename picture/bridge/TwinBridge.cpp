// The bridge between the window and the picture host's Windows twin: a small
// native process that the window starts as it starts the native host (the
// channel on descriptor 3), which has Wine prepare the program's own prefix
// when it is missing (whole or not at all), then starts the twin under Wine
// with pipes as its standard streams and turns each channel message into a
// frame on the twin's input and each frame of its output into a channel
// message, pixels into shared memory and back. It watches the twin's memory
// and ends it past the limit; it ends with the twin, and the twin ends with
// it, so the window sees one host that dies, stalls or answers, as the
// native one.
//
//   twin-bridge <picture-twin.exe> <Wine prefix> <installer's folder> <memory limit in bytes>
#include <poll.h>
#include <signal.h>
#include <fcntl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "picture/core/Protocol.h"
#include "picture/core/StreamFrame.h"
#include "platform/process/Channel.h"
#include "platform/process/PipedChild.h"
#include "platform/process/SharedMemory.h"
#include "platform/process/WinePrefix.h"

namespace {

using namespace picturehost;

// How often the twin's memory is looked at while nothing else happens.
constexpr int kMemoryLookMs = 20;

// A message of the window onto the twin's input, with the pixels of a picture
// request; false when the twin's input is gone.
bool ToTwin(PipedChild& twin, const std::string& message, int fd) {
  SharedMemory pixels;
  if (fd >= 0) {
    const auto request = Decode<ShowRequest>(message);
    pixels = SharedMemory::Map(fd, request ? request->target.Bytes() : 0);
  }
  const size_t bytes = pixels.Data() != nullptr ? pixels.Size() : 0;
  unsigned char head[frame::kHeadBytes];
  frame::PutHead(head, static_cast<uint32_t>(message.size()), static_cast<uint32_t>(bytes));
  return twin.Write(head, sizeof head) && twin.Write(message.data(), message.size()) &&
         (bytes == 0 || twin.Write(pixels.Data(), bytes));
}

// One frame of the twin's output onto the channel; false when the twin's
// output ended or is not the protocol, or the window is gone.
bool ToWindow(PipedChild& twin, Channel& window) {
  unsigned char head[frame::kHeadBytes];
  uint32_t messageBytes = 0;
  uint32_t pixelBytes = 0;
  if (!twin.Read(head, sizeof head) || !frame::GetHead(head, &messageBytes, &pixelBytes)) return false;
  std::string message(messageBytes, '\0');
  if (!twin.Read(message.data(), messageBytes)) return false;
  SharedMemory pixels;
  if (pixelBytes > 0) {
    pixels = SharedMemory::Create(pixelBytes);
    if (pixels.Data() == nullptr) return false;
    if (!twin.Read(pixels.Data(), pixelBytes)) return false;
  }
  return window.Send(message, pixels.Valid() ? pixels.Fd() : -1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  signal(SIGPIPE, SIG_IGN);
  // The channel is ours alone: Wine and the twin do not inherit it.
  fcntl(3, F_SETFD, FD_CLOEXEC);
  Channel window(3);
  const std::string prefix = argv[2];
  const size_t memoryLimit = std::strtoull(argv[4], nullptr, 10);

  const process::Environment wine = {{"WINEDEBUG", "-all"},
                                     // No offer to install Mono or Gecko, no menu entries.
                                     {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"}};
  // A prefix not made yet is prepared whole before the twin starts in it;
  // the window's start limit bounds this as it bounds Wine's start.
  if (!process::EnsureWinePrefix(prefix, wine)) return 1;
  process::Environment twinEnvironment = wine;
  twinEnvironment.emplace_back("WINEPREFIX", prefix);
  auto twin = PipedChild::Start("wine", {argv[1], argv[3]}, twinEnvironment);
  if (!twin) return 1;

  pollfd waits[2] = {{window.Socket(), POLLIN, 0}, {twin->OutputFd(), POLLIN, 0}};
  for (;;) {
    waits[0].revents = waits[1].revents = 0;
    poll(waits, 2, memoryLimit > 0 ? kMemoryLookMs : -1);
    if (memoryLimit > 0 && twin->ResidentBytes() > memoryLimit) break;
    if (waits[1].revents != 0 && !ToWindow(*twin, window)) break;
    if (waits[0].revents != 0) {
      std::string message;
      int fd = -1;
      if (window.Receive(message, &fd, 0) != Channel::Received::Message) break;
      if (!ToTwin(*twin, message, fd)) break;
    }
    if (twin->Ended()) {
      // What it wrote before it ended still goes to the window.
      pollfd last{twin->OutputFd(), POLLIN, 0};
      while (poll(&last, 1, 0) > 0 && (last.revents & POLLIN) != 0 && ToWindow(*twin, window)) {
      }
      break;
    }
  }
  twin->Kill();
  return 0;
}
