/*
 * SharedMemory owns a memory file and its mapping. Create makes and sizes a new file and maps it
 * shared, and Map checks a received descriptor and maps it private. Both go through Adopt, and
 * Release unmaps, closes and leaves the object empty. Moves hand over descriptor, pointer and size
 * and leave the source empty. ReceivedBlock only holds a descriptor and copies bytes out with
 * pread.
 */
#include "platform/process/SharedMemory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

SharedMemory::~SharedMemory() { Release(); }

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    // Release first so this block's own mapping and descriptor are not leaked; the self check
    // keeps a self-move from emptying the block.
    Release();
    fd_ = std::exchange(other.fd_, -1);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SharedMemory::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  data_ = nullptr;
  size_ = 0;
}

SharedMemory SharedMemory::Create(size_t bytes) {
  SharedMemory block;
  const int fd = memfd_create("corvalen-pixels", MFD_CLOEXEC);
  if (fd < 0) return block;
  // With zero bytes the file is neither sized nor mapped: the block is then valid but has no data.
  if (bytes > 0 && ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return block;
  }
  block.Adopt(fd, bytes, MAP_SHARED);
  return block;
}

SharedMemory SharedMemory::Map(int fd, size_t bytes) {
  SharedMemory block;
  if (fd < 0) return block;
  struct stat st;
  // Map owns `fd` even on failure, so it is closed here. A 4096-byte file asked for 8192 bytes is
  // refused instead of mapped past its end.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) < bytes) {
    close(fd);
    return block;
  }
  block.Adopt(fd, bytes, MAP_PRIVATE);
  return block;
}

void SharedMemory::Adopt(int fd, size_t bytes, int sharing) {
  fd_ = fd;
  if (bytes == 0) return;
  // With MAP_PRIVATE (from Map) our writes are copied on write and never reach the sender.
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, sharing, fd, 0);
  if (data == MAP_FAILED) {
    // Release also closes the descriptor, so a failed mapping leaves the block fully empty.
    Release();
    return;
  }
  data_ = static_cast<unsigned char*>(data);
  size_ = bytes;
}

ReceivedBlock::~ReceivedBlock() {
  if (fd_ >= 0) close(fd_);
}

ReceivedBlock::ReceivedBlock(ReceivedBlock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReceivedBlock& ReceivedBlock::operator=(ReceivedBlock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool ReceivedBlock::ReadInto(unsigned char* out, size_t bytes) const {
  if (bytes == 0) return true;
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size_t done = 0;
  while (done < bytes) {
    // pread reads at offset `done` and leaves the descriptor's file offset unchanged, although
    // that offset may be shared with the sender.
    const ssize_t got = pread(fd_, out + done, bytes - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file ends early
    done += static_cast<size_t>(got);
  }
  return true;
}
