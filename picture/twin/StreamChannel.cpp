/*
 * Moves framed messages over the twin's standard handles: a fixed head with the message and pixel
 * byte counts, then the message, then the pixels. Read and Write loop over partial transfers; Skip
 * drains pixels there is no room for, so the next frame still starts at its head.
 */
#include "StreamChannel.h"

#include <algorithm>

#include "picture/core/StreamFrame.h"

namespace twin {

bool StreamChannel::Read(void* to, size_t bytes) {
  auto* at = static_cast<unsigned char*>(to);
  while (bytes > 0) {
    DWORD got = 0;
    // Each call asks for at most 1 MiB, so a size_t count always fits the DWORD.
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 20));
    // Zero bytes read means the stream ended; without this check the loop would never finish.
    if (!ReadFile(in_, at, ask, &got, nullptr) || got == 0) return false;
    at += got;
    bytes -= got;
  }
  return true;
}

bool StreamChannel::Skip(size_t bytes) {
  unsigned char sink[4096];
  while (bytes > 0) {
    const size_t n = std::min(bytes, sizeof sink);
    if (!Read(sink, n)) return false;
    bytes -= n;
  }
  return true;
}

bool StreamChannel::Write(const void* from, size_t bytes) {
  const auto* at = static_cast<const unsigned char*>(from);
  while (bytes > 0) {
    DWORD put = 0;
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 20));
    if (!WriteFile(out_, at, ask, &put, nullptr) || put == 0) return false;
    at += put;
    bytes -= put;
  }
  return true;
}

bool StreamChannel::Send(const std::string& message, const unsigned char* pixels, size_t pixelBytes) {
  // A null pointer sends no pixels whatever size is given, so the head matches what follows.
  if (pixels == nullptr) pixelBytes = 0;
  unsigned char head[picturehost::frame::kHeadBytes];
  picturehost::frame::PutHead(head, static_cast<uint32_t>(message.size()), static_cast<uint32_t>(pixelBytes));
  return Write(head, sizeof head) && Write(message.data(), message.size()) && Write(pixels, pixelBytes);
}

bool StreamChannel::Receive(std::string& message, SharedMemory& pixels) {
  // Cleared first, so a frame without pixels, or a bad head, leaves no earlier block behind.
  pixels = SharedMemory();
  unsigned char head[picturehost::frame::kHeadBytes];
  uint32_t messageBytes = 0;
  uint32_t pixelBytes = 0;
  if (!Read(head, sizeof head) || !picturehost::frame::GetHead(head, &messageBytes, &pixelBytes)) return false;
  message.assign(messageBytes, '\0');
  if (!Read(message.data(), messageBytes)) return false;
  if (pixelBytes == 0) return true;
  pixels = SharedMemory::Create(pixelBytes);
  // Without room for them the pixels are read past: the bitmap is white.
  if (pixels.Data() == nullptr) return Skip(pixelBytes);
  return Read(pixels.Data(), pixelBytes);
}

}  // namespace twin
