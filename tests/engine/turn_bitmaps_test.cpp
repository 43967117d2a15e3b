// The owner of a turn's bitmaps: each bitmap it holds goes exactly once, when it is deleted on
// its own, reset or destroyed, and never when it is let go.
#include "engine/turn_bitmaps.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/kernel/handles.h"

namespace vistrel {
namespace {

std::size_t LiveBitmaps() {
  return win::HandleTable::Get().LiveCount(win::HandleKind::Bitmap);
}

bool Alive(win::HBITMAP bitmap) {
  win::HandleKind kind;
  return win::HandleTable::Get().KindOf(bitmap.raw, &kind);
}

win::HBITMAP NewBitmap() {
  return win::CreateCompatibleBitmap(win::HDC{}, 2, 2);
}

TEST(TurnBitmapsTest, EachBitmapGoesOnceWhenDeletedOrWithItsOwner) {
  const std::size_t before = LiveBitmaps();
  const std::size_t misuses = win::HandleTable::Get().MisuseCount();
  win::HBITMAP kept;
  {
    TurnBitmaps bitmaps;
    const win::HBITMAP first = bitmaps.Adopt(NewBitmap());
    const win::HBITMAP second = bitmaps.Adopt(NewBitmap());
    kept = bitmaps.Adopt(NewBitmap());
    EXPECT_FALSE(bitmaps.Adopt(win::HBITMAP{}));
    ASSERT_TRUE(first && second && kept);
    EXPECT_EQ(bitmaps.Count(), 3u);
    EXPECT_EQ(LiveBitmaps(), before + 3);

    bitmaps.Delete(second);
    EXPECT_FALSE(Alive(second));
    EXPECT_TRUE(Alive(first));
    EXPECT_EQ(bitmaps.Count(), 2u);

    TurnBitmaps moved = std::move(bitmaps);
    EXPECT_EQ(bitmaps.Count(), 0u);  // the moved-from owner is empty
    EXPECT_EQ(moved.Count(), 2u);
    EXPECT_TRUE(Alive(kept));
  }
  EXPECT_FALSE(Alive(kept));
  EXPECT_EQ(LiveBitmaps(), before);
  EXPECT_EQ(win::HandleTable::Get().MisuseCount(), misuses);
}

TEST(TurnBitmapsTest, ResetDeletesEverythingAndAbandonNothing) {
  const std::size_t before = LiveBitmaps();
  TurnBitmaps bitmaps;
  bitmaps.Adopt(NewBitmap());
  bitmaps.Adopt(NewBitmap());
  bitmaps.Reset();
  EXPECT_EQ(bitmaps.Count(), 0u);
  EXPECT_EQ(LiveBitmaps(), before);

  const win::HBITMAP left = bitmaps.Adopt(NewBitmap());
  bitmaps.Abandon();
  EXPECT_EQ(bitmaps.Count(), 0u);
  EXPECT_TRUE(Alive(left));
  win::DeleteObject(left);
}

}  // namespace
}  // namespace vistrel
