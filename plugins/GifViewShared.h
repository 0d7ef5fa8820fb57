// What both builds of GifView.spi have in common, the native module and the
// 32-bit Windows DLL of the sample: where the picture is, the GIF stamp and
// the local-memory blocks a picture is handed back in. Their decoders differ
// (giflib here, the system's codec on Windows); these do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/abi/localmem.h"

namespace gifview {

// The low three bits of `flag` say where the picture is: 0 for a file, whose
// name is `source` and where the picture starts `length` bytes in. Pictures
// held in memory are not supported.
inline bool FromFile(uint32_t flag) { return (flag & 7u) == 0; }

// The first six bytes of a GIF file, of either version.
inline bool IsGifStamp(const char* head) {
  return std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0;
}

// A local-memory block, locked while this object holds it; freed unless
// released to the caller. A block that cannot be locked is freed at once, so
// that memory() is null whenever the block is not usable.
class LocalBlock {
 public:
  explicit LocalBlock(size_t bytes) : handle_(LocalAlloc(LHND, bytes)) {
    if (handle_ != nullptr) {
      memory_ = static_cast<uint8_t*>(LocalLock(handle_));
      if (memory_ == nullptr) {
        LocalFree(handle_);
        handle_ = nullptr;
      }
    }
  }
  ~LocalBlock() {
    if (handle_ != nullptr) {
      LocalUnlock(handle_);
      LocalFree(handle_);
    }
  }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;

  uint8_t* memory() const { return memory_; }
  // Unlocks the block and hands it over; this object no longer frees it.
  HLOCAL Release() {
    LocalUnlock(handle_);
    HLOCAL handle = handle_;
    handle_ = nullptr;
    memory_ = nullptr;
    return handle;
  }

 private:
  HLOCAL handle_;
  uint8_t* memory_ = nullptr;
};

}  // namespace gifview
