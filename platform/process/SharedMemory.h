// A block of memory that two processes of ours share through a file
// descriptor (an unnamed memory file): one makes and fills it, sends the
// descriptor, the other maps it. Unmapped and closed with the object.
#pragma once

#include <cstddef>

class SharedMemory {
 public:
  SharedMemory() = default;
  ~SharedMemory();
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // A new block of `bytes` bytes, zero-filled; empty (no descriptor) when it
  // cannot be made.
  static SharedMemory Create(size_t bytes);
  // Maps a received descriptor, taking ownership of it; empty when it is no
  // block of at least `bytes` bytes. Writes stay private to this process.
  static SharedMemory Map(int fd, size_t bytes);

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  unsigned char* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  // Takes `fd` and maps its first `bytes` bytes with the given sharing; on
  // failure the block ends up empty.
  void Adopt(int fd, size_t bytes, int sharing);
  void Release();
  int fd_ = -1;
  unsigned char* data_ = nullptr;
  size_t size_ = 0;
};

// A block received from a process that may still change it: its bytes are
// copied out by reading, never mapped, so that the sender shrinking the file
// afterwards cannot fault the reader (a mapping would raise SIGBUS). The
// descriptor is closed with the object.
class ReceivedBlock {
 public:
  ReceivedBlock() = default;
  explicit ReceivedBlock(int fd) : fd_(fd) {}
  ~ReceivedBlock();
  ReceivedBlock(ReceivedBlock&& other) noexcept;
  ReceivedBlock& operator=(ReceivedBlock&& other) noexcept;
  ReceivedBlock(const ReceivedBlock&) = delete;
  ReceivedBlock& operator=(const ReceivedBlock&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // Copies the block's first `bytes` bytes into `out`; false when it is no
  // regular file or ends before them (`out` may then be partly written).
  bool ReadInto(unsigned char* out, size_t bytes) const;

 private:
  int fd_ = -1;
};
