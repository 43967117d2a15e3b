/*
 * Checks the global memory calls through their visible results: sizes, contents, lock results and
 * the counters of the one handle table the process shares. The fixture starts each test on a reset
 * table and ends it by putting the byte limit back and expecting no live block, so a test must
 * free what it allocates or drop it with a reset. Blocks go through allocate, lock, unlock and
 * free in that order.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"

namespace {

using namespace win;

class GlobalMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { HandleTable::Get().Reset(); }
  void TearDown() override {
    // The limit belongs to the process and would outlast the test that set it.
    platform::SetGlobalMemoryLimit(0);
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::GlobalMemory), 0u);
  }
};

TEST_F(GlobalMemoryTest, BlocksAreZeroFilledWhateverTheFlags) {
  for (UINT flags : {GMEM_FIXED, GMEM_MOVEABLE, GHND}) {
    SCOPED_TRACE(flags);
    // A freed block's bytes are written first, so a reused allocation would show them.
    HGLOBAL dirty = GlobalAlloc(flags, 4096);
    std::memset(GlobalLock(dirty), 0xAB, 4096);
    GlobalUnlock(dirty);
    GlobalFree(dirty);
    HGLOBAL block = GlobalAlloc(flags, 4096);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 4096u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](unsigned char b) { return b == 0; }));
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), HGLOBAL{});
  }
}

TEST_F(GlobalMemoryTest, LocksAreCountedAndTheAddressIsStable) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  void* first = GlobalLock(block);
  void* second = GlobalLock(block);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GlobalUnlock(block), TRUE);   // one lock left
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // back at zero
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // was not locked
  // The address holds even after the count has been at zero, not just while a lock is held.
  EXPECT_EQ(GlobalLock(block), first);
  GlobalFree(block);
}

TEST_F(GlobalMemoryTest, StaleHandlesFailAndCountMisuses) {
  HGLOBAL block = GlobalAlloc(GHND, 10);
  ASSERT_EQ(GlobalFree(block), HGLOBAL{});
  // Taken after the valid free, so the difference of 4 comes from the four stale calls below
  // alone.
  std::size_t misuses = HandleTable::Get().MisuseCount();
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalUnlock(block), FALSE);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(HandleTable::Get().MisuseCount(), misuses + 4);
  EXPECT_EQ(GlobalFree(HGLOBAL{}), HGLOBAL{});
  EXPECT_EQ(GlobalSize(HGLOBAL{}), 0u);
}

TEST_F(GlobalMemoryTest, TheLimitCountsOnlyLiveBlocks) {
  platform::SetGlobalMemoryLimit(1000);
  HGLOBAL a = GlobalAlloc(GHND, 600);
  ASSERT_TRUE(a);
  // 600 + 401 is one byte over the limit of 1000, while 600 + 400 fits exactly.
  EXPECT_FALSE(GlobalAlloc(GHND, 401));
  HGLOBAL b = GlobalAlloc(GHND, 400);
  ASSERT_TRUE(b);
  EXPECT_FALSE(GlobalAlloc(GHND, 1));
  GlobalFree(a);
  HGLOBAL c = GlobalAlloc(GHND, 600);
  EXPECT_TRUE(c);
  // With 1000 bytes live, a 32-bit sum would wrap: 1000 + 0xFFFFFFFF gives 999, which is below the
  // limit.
  EXPECT_FALSE(GlobalAlloc(GHND, 0xFFFFFFFF));
  GlobalFree(b);
  GlobalFree(c);
  // Objects dropped by a reset of the table give their bytes back too.
  ASSERT_TRUE(GlobalAlloc(GHND, 1000));
  // The handle of the 1000 bytes was not kept, so only the reset can release them.
  HandleTable::Get().Reset();
  HGLOBAL d = GlobalAlloc(GHND, 1000);
  EXPECT_TRUE(d);
  GlobalFree(d);
}

TEST_F(GlobalMemoryTest, HugeSizesFailWithoutThrowing) {
  EXPECT_FALSE(GlobalAlloc(GHND, 0xFFFFFFFF));
  EXPECT_FALSE(GlobalAlloc(GMEM_FIXED, 0x80000000));
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::GlobalMemory), 0u);
}

TEST_F(GlobalMemoryTest, AnEmptyBlockIsABlock) {
  HGLOBAL block = GlobalAlloc(GHND, 0);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 0u);
  // Null from a lock means failure, so a block of no bytes still needs an address.
  EXPECT_NE(GlobalLock(block), nullptr);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(GlobalMemoryTest, LiveCountsFollowAllocations) {
  HGLOBAL blocks[5];
  for (HGLOBAL& block : blocks)
    block = GlobalAlloc(GHND, 16);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::GlobalMemory), 5u);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::File), 0u);
  for (HGLOBAL block : blocks)
    GlobalFree(block);
}

}  // namespace
