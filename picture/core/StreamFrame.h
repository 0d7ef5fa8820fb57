// The picture protocol over a byte stream (a pipe), where messages do not
// arrive whole by themselves and no descriptor can travel: each message goes
// as a frame — its length and bytes, then the length and bytes of the pixels
// that come with it (none: 0). The Windows twin speaks it on its standard
// streams; its bridge turns it into channel messages and shared memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace picturehost::frame {

// A frame's head: two little-endian 32-bit lengths.
constexpr size_t kHeadBytes = 8;
// The largest message any side sends (a request with its plug-in list).
constexpr uint32_t kMaxMessageBytes = 16u << 20;
// The largest pixels any side sends: the largest bitmap, 32 bits a pixel.
constexpr uint64_t kMaxPixelBytes = 100'000'000ull * 4;

inline void PutHead(unsigned char* head, uint32_t messageBytes, uint32_t pixelBytes) {
  for (int i = 0; i < 4; ++i) {
    head[i] = static_cast<unsigned char>(messageBytes >> (8 * i));
    head[4 + i] = static_cast<unsigned char>(pixelBytes >> (8 * i));
  }
}

// False when the lengths are beyond what any side sends (the stream is not
// this protocol).
inline bool GetHead(const unsigned char* head, uint32_t* messageBytes, uint32_t* pixelBytes) {
  *messageBytes = 0;
  *pixelBytes = 0;
  for (int i = 0; i < 4; ++i) {
    *messageBytes |= static_cast<uint32_t>(head[i]) << (8 * i);
    *pixelBytes |= static_cast<uint32_t>(head[4 + i]) << (8 * i);
  }
  return *messageBytes > 0 && *messageBytes <= kMaxMessageBytes && *pixelBytes <= kMaxPixelBytes;
}

}  // namespace picturehost::frame
