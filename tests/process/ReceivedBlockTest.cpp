// A block received from another process is read, not mapped: a file that
// shrank after it was described reads as a failure, never as a fault.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "platform/process/SharedMemory.h"

namespace {

// A memory file of `bytes` bytes counting up, shrunk to `shrunkTo` after.
int MemoryFile(size_t bytes, size_t shrunkTo) {
  const int fd = memfd_create("received-block-test", MFD_CLOEXEC);
  std::vector<unsigned char> data(bytes);
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(write(fd, data.data(), bytes), static_cast<ssize_t>(bytes));
  EXPECT_EQ(ftruncate(fd, static_cast<off_t>(shrunkTo)), 0);
  return fd;
}

TEST(ReceivedBlock, ReadsOnlyWhatTheFileStillHolds) {
  const struct {
    const char* what;
    size_t shrunkTo;
    size_t asked;
    bool read;
  } cases[] = {
      {"whole", 1 << 20, 1 << 20, true},
      {"a part", 1 << 20, 4096, true},
      {"shrunk to nothing", 0, 1 << 20, false},
      {"shrunk by one byte", (1 << 20) - 1, 1 << 20, false},
      {"nothing asked", 0, 0, true},
  };
  for (const auto& c : cases) {
    const ReceivedBlock block(MemoryFile(1 << 20, c.shrunkTo));
    std::vector<unsigned char> out(c.asked);
    EXPECT_EQ(block.ReadInto(out.data(), c.asked), c.read) << c.what;
    if (c.read && c.asked > 0) {
      EXPECT_EQ(out[c.asked - 1], static_cast<unsigned char>(c.asked - 1)) << c.what;
    }
  }
}

TEST(ReceivedBlock, NoDescriptorOrAPipeReadsNothing) {
  unsigned char out[4];
  EXPECT_FALSE(ReceivedBlock().ReadInto(out, sizeof out));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], "abcd", 4), 4);
  EXPECT_FALSE(ReceivedBlock(pipeEnds[0]).ReadInto(out, sizeof out));
  close(pipeEnds[1]);
}

}  // namespace
