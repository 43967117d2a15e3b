// The animation rules that a scripted run shows only by chance: movements that chance never
// changes, a compressed picture's one frame, and tiles as wide as the screen or wider.
#include <gtest/gtest.h>

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/notices.h"
#include "state/app_state.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace vistrel;
using vistrel::testing::QuarteredPicture;
using vistrel::testing::TestPicture;

const std::vector<std::uint32_t> kColors{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr int kTicks = 3000;  // enough for every random rule to have come up many times

class AnimationTest : public vistrel::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CurrentEntryRecord& entry = CurrentEntry();
    entry.fadeOut = entry.wipe = entry.dropOut = true;
    entry.delayMs = 10;
  }
  void TearDown() override {
    EndEntry();
    EngineTest::TearDown();
  }
  void StartBuilt(const TestPicture& picture) {
    UsePicture(picture);
    StartEntry();
    StepUntilBuilt();
    ASSERT_EQ(DisplayEngine().animation.framesPerCycle, 16);
  }
};

TEST_F(AnimationTest, CenteredStaysAtTheCentreWhateverDirectionIsDrawn) {
  CurrentEntry().centered = true;
  StartBuilt(QuarteredPicture(40, 30, 8, kColors));
  const AnimationState& a = DisplayEngine().animation;
  for (int i = 0; i < kTicks; ++i) {
    AnimationStep();
    ASSERT_EQ(a.velocityX, 0) << i;
    ASSERT_EQ(a.velocityY, 0) << i;
    ASSERT_EQ(a.tileX, 320 - 22) << i;
    ASSERT_EQ(a.tileY, 240 - 17) << i;
  }
}

TEST_F(AnimationTest, LeftRightKeepsItsTwoPixelsToTheRight) {
  CurrentEntry().leftRight = true;
  StartBuilt(QuarteredPicture(40, 30, 8, kColors));
  const AnimationState& a = DisplayEngine().animation;
  int rows = 0;
  for (int i = 0; i < kTicks; ++i) {
    std::int16_t y = a.tileY;
    AnimationStep();
    ASSERT_EQ(a.velocityX, 2) << i;
    ASSERT_EQ(a.velocityY, 0) << i;
    rows += a.tileY != y;
    ASSERT_EQ(a.tileY % 34, 0) << "rows one tile high";
  }
  EXPECT_GT(rows, 5);
}

TEST_F(AnimationTest, ACompressedPictureAlwaysShowsItsFirstFrame) {
  TestPicture rle = QuarteredPicture(40, 30, 8, kColors);
  rle.compression = win::BI_RLE8;
  rle.rawBits = "";
  for (int row = 0; row < 30; ++row)
    rle.rawBits->append(std::string("\x28\x02\x00\x00", 4));
  StartBuilt(rle);
  win::HDC screen = win::GetWindowDC(window);
  const AnimationState& a = DisplayEngine().animation;
  for (int i = 0; i < kTicks; ++i) {
    AnimationStep();
    // Frames 2 to 9 of a compressed picture are empty working copies: black.
    ASSERT_EQ(win::GetPixel(screen, a.tileX + 2 + 20, a.tileY + 2 + 15), win::RGB(0, 0, 255)) << i;
  }
  win::ReleaseDC(window, screen);
}

// A tile one pixel wider than the screen ends its ticks at tileX = -1; that is no new turn.
TEST_F(AnimationTest, ATileWiderThanTheScreenIsClampedAndMakesNothingTwice) {
  for (int width : {637, 700}) {
    StartBuilt(QuarteredPicture(width, 30, 8, kColors));
    const AnimationState& a = DisplayEngine().animation;
    LiveCounts during = Live();
    for (int i = 0; i < 500; ++i) {
      AnimationStep();
      ASSERT_EQ(a.tileX, 640 - (width + 4)) << width << " at " << i;
      ASSERT_EQ(Live(), during) << width << " at " << i;
    }
    EndEntry();
  }
}

}  // namespace
