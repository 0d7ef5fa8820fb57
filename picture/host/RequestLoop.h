// The picture host's requests, as both hosts serve them: read a message, run
// it, answer it, until the window asks the host to quit or its end goes.
// What differs is the channel to the window (a socket with descriptors for
// the native host, framed standard streams for the Windows twin), which each
// host gives as a WindowLink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/core/Protocol.h"
#include "platform/process/SharedMemory.h"

namespace picturehost {

class WindowLink {
 public:
  virtual ~WindowLink() = default;
  // The next message; false when the window's end is gone.
  virtual bool Receive(std::string& message) = 0;
  // The target pixels that came with the picture request just received, of
  // at least `bytes` bytes; empty when none came.
  virtual SharedMemory TakePixels(size_t bytes) = 0;
  virtual bool Send(const std::string& message) = 0;
  // A picture's answer with the pixels it hands back (null: none), of which
  // the window reads `bytes`.
  virtual void SendPicture(const std::string& message, const SharedMemory* pixels, size_t bytes) = 0;
  // The request as the modules are to see the files it names.
  virtual ShowRequest ForModules(ShowRequest request) const { return request; }
  // How many local memory blocks are live; -1 where they are not counted.
  virtual int32_t LiveBlocks() const { return -1; }
};

// Serves the window's requests; the host's exit status: 0 when asked to quit
// or when the window went, 3 for a message that is not the window's.
int ServeRequests(WindowLink& link);

}  // namespace picturehost
