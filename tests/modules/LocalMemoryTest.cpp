// Local memory: blocks, locks, unknown handles, and blocks that a loaded
// module allocates with the program's own LocalAlloc.
#include "platform/modules/LocalMemory.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/abi/localmem.h"

namespace {

TEST(LocalMemory, ABlockIsZeroedLockedAndFreed) {
  size_t before = localmem::LiveBlocks();
  // LHND asks for a moveable, zero-filled block, which the loop below checks.
  HLOCAL block = LocalAlloc(LHND, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(localmem::LiveBlocks(), before + 1);
  EXPECT_EQ(LocalSize(block), 100u);
  auto* bytes = static_cast<unsigned char*>(LocalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // Locks are counted. LocalUnlock returns true while a lock remains, false once the count reaches
  // zero, and false again when nothing is locked.
  EXPECT_EQ(LocalLock(block), bytes);  // locked twice
  EXPECT_TRUE(LocalUnlock(block));     // still locked once
  EXPECT_FALSE(LocalUnlock(block));    // now unlocked
  EXPECT_FALSE(LocalUnlock(block));    // was not locked
  EXPECT_EQ(LocalFree(block), nullptr);
  EXPECT_EQ(localmem::LiveBlocks(), before);
}

TEST(LocalMemory, UnknownHandlesAreRefusedWithoutBeingRead) {
  int notABlock[16] = {};
  // Any pointer not returned by LocalAlloc is an unknown handle. A refused LocalFree returns the
  // handle it was given.
  HLOCAL stranger = notABlock;
  EXPECT_EQ(LocalLock(stranger), nullptr);
  EXPECT_FALSE(LocalUnlock(stranger));
  EXPECT_EQ(LocalSize(stranger), 0u);
  EXPECT_EQ(LocalFree(stranger), stranger);
  EXPECT_EQ(LocalLock(nullptr), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);

  HLOCAL block = LocalAlloc(LMEM_FIXED, 8);
  void* data = LocalLock(block);
  // Even for an LMEM_FIXED block, the locked data pointer is not accepted in place of the handle.
  EXPECT_EQ(LocalLock(data), nullptr);  // the memory is not the handle
  EXPECT_EQ(LocalFree(block), nullptr);
  EXPECT_EQ(LocalFree(block), block);  // freed twice: the second is refused
  EXPECT_EQ(LocalLock(block), nullptr);
}

TEST(LocalMemory, BytesAvailableAtCountsToTheEndOfTheBlock) {
  HLOCAL block = LocalAlloc(LHND, 64);
  auto* data = static_cast<char*>(LocalLock(block));
  size_t bytes = 0;
  EXPECT_TRUE(localmem::BytesAvailableAt(data, &bytes));
  EXPECT_EQ(bytes, 64u);
  // 64 bytes minus an offset of 40 leaves 24. The one-past-the-end pointer lies outside the block.
  EXPECT_TRUE(localmem::BytesAvailableAt(data + 40, &bytes));
  EXPECT_EQ(bytes, 24u);
  EXPECT_FALSE(localmem::BytesAvailableAt(data + 64, &bytes));
  int elsewhere = 0;
  EXPECT_FALSE(localmem::BytesAvailableAt(&elsewhere, &bytes));
  LocalUnlock(block);
  LocalFree(block);
  // Once the block is freed, its old address is no longer recognised.
  EXPECT_FALSE(localmem::BytesAvailableAt(data, &bytes));
}

TEST(LocalMemory, ABlockBeyondThirtyOneBitsIsRefused) {
  // 0x80000000 is 2^31, the first size beyond 31 bits.
  EXPECT_EQ(LocalAlloc(LHND, size_t{0x80000000u}), nullptr);
  HLOCAL empty = LocalAlloc(LHND, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(LocalSize(empty), 0u);
  size_t bytes = 0;
  // A zero-size block exists, but no byte is available at its address.
  EXPECT_FALSE(localmem::BytesAvailableAt(LocalLock(empty), &bytes));
  LocalFree(empty);
}

TEST(LocalMemory, ALoadedModuleAllocatesWithTheProgramsLocalAlloc) {
  void* module = dlopen(FIXTURE_ALLOC, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto make = reinterpret_cast<HLOCAL (*)(size_t, unsigned char)>(dlsym(module, "FixtureMakeBlock"));
  ASSERT_NE(make, nullptr);
  size_t before = localmem::LiveBlocks();
  // The block the module makes counts among the program's live blocks and is freed here like any
  // other.
  HLOCAL block = make(32, 0xAB);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(localmem::LiveBlocks(), before + 1);
  EXPECT_EQ(LocalSize(block), 32u);
  auto* data = static_cast<unsigned char*>(LocalLock(block));
  ASSERT_NE(data, nullptr);
  unsigned char expected[32];
  std::memset(expected, 0xAB, sizeof expected);
  EXPECT_EQ(std::memcmp(data, expected, sizeof expected), 0);
  LocalUnlock(block);
  EXPECT_EQ(LocalFree(block), nullptr);
  EXPECT_EQ(localmem::LiveBlocks(), before);
  dlclose(module);
}

}  // namespace
