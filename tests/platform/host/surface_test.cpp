// Put-off copies into a surface: made in order, each only where later ones leave it, and the last
// one left waiting for a host that shows it from its source.
#include "platform/host/surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using win::PutOffCopy;
using win::RECT;
using win::Surface;

std::shared_ptr<Surface> Plain(int width, int height, std::uint32_t colour) {
  return std::make_shared<Surface>(width, height, colour);
}

// Row 0 of the surface, a character a pixel: the colour's last digit.
std::string Row(const Surface& s) {
  std::string row;
  for (int x = 0; x < s.width; ++x)
    row += static_cast<char>('0' + s.Row(0)[x] % 10);
  return row;
}

TEST(SurfaceTest, SettlingAllButTheLastLeavesTheLastWaitingAndItsAreaAsItWas) {
  Surface window(8, 1);
  auto one = Plain(8, 1, 1), two = Plain(8, 1, 2);
  window.PutOff(PutOffCopy{RECT{0, 0, 4, 1}, one, 0, 0});
  window.PutOff(PutOffCopy{RECT{2, 0, 6, 1}, two, 0, 0});
  window.SettleButLast();
  ASSERT_EQ(window.putOff.size(), 1u);
  EXPECT_EQ(window.putOff.back().source, two);
  // The first copy is made where the last leaves it; under the last, the pixels are as they were.
  EXPECT_EQ(Row(window), "11000000");
  EXPECT_EQ(one->lent, 0);
  EXPECT_EQ(two->lent, 1);
  window.Settle();
  EXPECT_TRUE(window.putOff.empty());
  EXPECT_EQ(Row(window), "11222200");
  EXPECT_EQ(two->lent, 0);
}

TEST(SurfaceTest, TheDifferenceOfTwoRectanglesIsWhatTheSecondLeavesOfTheFirst) {
  struct Case {
    const char* name;
    RECT a, b;
    int parts, area;
  };
  const Case cases[] = {
      {"apart", {0, 0, 4, 4}, {5, 5, 8, 8}, 1, 16},
      {"inside", {0, 0, 4, 4}, {1, 1, 3, 3}, 4, 12},
      {"covering", {1, 1, 3, 3}, {0, 0, 4, 4}, 0, 0},
      {"a strip left", {0, 0, 4, 4}, {1, 0, 5, 4}, 1, 4},
      {"empty", {2, 2, 2, 2}, {5, 5, 8, 8}, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<RECT> parts = win::Difference(c.a, c.b);
    int area = 0;
    for (const RECT& p : parts) {
      EXPECT_FALSE(win::IsEmpty(p)) << c.name;
      EXPECT_TRUE(win::IsEmpty(win::Intersection(p, c.b))) << c.name;
      area += (p.right - p.left) * (p.bottom - p.top);
    }
    EXPECT_EQ(static_cast<int>(parts.size()), c.parts) << c.name;
    EXPECT_EQ(area, c.area) << c.name;
  }
}

}  // namespace
