/*
 * Checks the arithmetic of frame timing on made-up clock readings, so nothing here really waits.
 * FrameMsFor gives a frame's length, FramePacer is told of each presentation and works out when
 * the next is due, and SleepMs turns several wake-up times into one wait. Times are 32-bit
 * milliseconds that may wrap.
 */
#include "platform/backend/x11/internal/frame_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::x11::FrameMsFor;
using platform::x11::FramePacer;
using platform::x11::SleepMs;

TEST(FramePacing, AFrameIsOneRefreshRoundedUp) {
  struct Case {
    int hz;
    std::uint32_t ms;
  };
  // 1000 / 60 is 16.7 and gives 17; 2000 Hz gives 0.5 and so 1, never 0. A rate of zero or below
  // falls back to 16.
  const Case cases[] = {{60, 17},  {50, 20},  {75, 14}, {144, 7},
                        {1000, 1}, {2000, 1}, {0, 16},  {-3, 16}};
  for (const Case& c : cases)
    EXPECT_EQ(FrameMsFor(c.hz), c.ms) << c.hz << " Hz";
}

TEST(FramePacing, PresentationsComeAtMostOnceAFrame) {
  FramePacer pacer(17);
  EXPECT_TRUE(pacer.Due(1000)) << "the first presentation waits for nothing";
  EXPECT_EQ(pacer.NextMs(1000), 1000u);
  pacer.Presented(1000);
  EXPECT_FALSE(pacer.Due(1000));
  EXPECT_FALSE(pacer.Due(1016));
  EXPECT_TRUE(pacer.Due(1017));
  EXPECT_EQ(pacer.NextMs(1005), 1017u);
  // Across the wrap of the 32-bit clock.
  pacer.Presented(0xFFFFFFF8u);
  // The presentation came 8 ms before the clock wraps, so 17 ms later the clock reads 9.
  EXPECT_FALSE(pacer.Due(0xFFFFFFFFu));
  EXPECT_FALSE(pacer.Due(8));
  EXPECT_TRUE(pacer.Due(9));
}

// A presentation shortly before the program's own wake-up waits for that one, at most a frame.
TEST(FramePacing, APresentationDueShortlyBeforeAnotherWakeUpSharesIt) {
  using Wake = std::optional<std::uint32_t>;
  FramePacer pacer(17);
  pacer.Presented(1000);
  struct Case {
    const char* name;
    Wake other;
    Wake wake;
  };
  // The presentation is due at 1017. No value means that the other wake-up serves for both, up to
  // and including 1034, one frame later.
  const Case cases[] = {
      {"no other wake-up", std::nullopt, Wake(1017)},
      {"the other before the presentation", Wake(1010), std::nullopt},
      {"the other a tick after it", Wake(1027), std::nullopt},
      {"the other a frame after it", Wake(1034), std::nullopt},
      {"the other more than a frame after it", Wake(1035), Wake(1017)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pacer.WakeMs(1005, c.other), c.wake) << c.name;
}

TEST(FramePacing, SleepLastsUntilTheEarliestWakeUp) {
  using Wake = std::optional<std::uint32_t>;
  struct Case {
    const char* name;
    std::uint32_t now;
    std::vector<Wake> wakeAt;
    std::optional<std::uint32_t> sleep;
  };
  // A passed time gives 0 and not a huge unsigned difference, while 0x10 seen from 0xFFFFFFF0 is
  // still ahead, by 32 ms.
  const Case cases[] = {
      {"nothing to wake for", 100, {std::nullopt, std::nullopt}, std::nullopt},
      {"a deadline", 100, {Wake(350), std::nullopt}, 250},
      {"the earliest of several", 100, {Wake(350), Wake(117), Wake(200)}, 17},
      {"a time that has passed", 100, {Wake(350), Wake(90)}, 0},
      {"now", 100, {Wake(100)}, 0},
      {"across the wrap of the clock", 0xFFFFFFF0u, {Wake(0x10)}, 0x20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SleepMs(c.now, c.wakeAt), c.sleep) << c.name;
}

}  // namespace
