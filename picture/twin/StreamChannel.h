// The twin's end of the picture protocol: frames (picture/core/StreamFrame.h)
// on two Win32 handles, the standard input and output the twin was started
// with. Pixels come and go as bytes after their message.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/process/SharedMemory.h"

namespace twin {

class StreamChannel {
 public:
  StreamChannel(HANDLE in, HANDLE out) : in_(in), out_(out) {}
  // Sends one message and `pixelBytes` bytes of `pixels` (may be none).
  // False when the other end is gone.
  bool Send(const std::string& message, const unsigned char* pixels = nullptr, size_t pixelBytes = 0);
  // Reads the next message and its pixels (an empty block when none came).
  // False when the stream ended or is not this protocol.
  bool Receive(std::string& message, SharedMemory& pixels);

 private:
  bool Read(void* to, size_t bytes);
  bool Skip(size_t bytes);
  bool Write(const void* from, size_t bytes);
  HANDLE in_;
  HANDLE out_;
};

}  // namespace twin
