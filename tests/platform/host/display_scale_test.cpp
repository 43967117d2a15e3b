// The display scale: how it is given and chosen, the host's pixels in the program's coordinates,
// the smallest rectangle over every monitor, and magnified surfaces.
#include "platform/host/display_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/surface.h"

namespace {

// ParseScale has to use up the whole text: a unit ("2x"), a leading space or a fraction is
// refused, as are 0 and 9, the neighbours of the range. A row with an empty scale expects a
// refusal.
TEST(DisplayScale, VistrelScaleIsAWholeNumberFromOneToEight) {
  const struct {
    const char* text;
    std::optional<int> scale;
  } rows[] = {{"1", 1},   {"2", 2},   {"8", 8},   {"0", {}},   {"9", {}},
              {"-2", {}}, {"2x", {}}, {" 2", {}}, {"1.5", {}}, {"", {}}};
  for (const auto& r : rows) {
    auto parsed = platform::ParseScale(r.text);
    if (r.scale) {
      // 0 is no legal scale, so a refusal turned into 0 can't pass for the expected value.
      EXPECT_EQ(parsed.value_or(0), *r.scale) << r.text;
    } else {
      ASSERT_FALSE(parsed) << r.text;
      EXPECT_EQ(parsed.error(), "VISTREL_SCALE must be a whole number from 1 to 8, not \"" +
                                    std::string(r.text) + "\"");
    }
  }
}

// Two measures are taken and the larger wins. Width counts one step for each 2560 pixels begun, so
// 2560 gives 1 and 2561 gives 2; density counts full multiples of 96 dpi, so 191 gives 1 and 192
// gives 2. For 7680 pixels at 192 dpi that is 3 against 2, hence 3. The result stops at 8, though
// 100000 pixels would come to 40.
TEST(DisplayScale, WideOrDenseScreensAreScaled) {
  const struct {
    int width;
    std::optional<int> dpi;
    int scale;
  } rows[] = {
      {1280, {}, 1},  {1920, {}, 1},  {2560, {}, 1}, {2561, {}, 2},  {3840, {}, 2},
      {5120, {}, 2},  {7680, {}, 3},  {1920, 96, 1}, {1920, 191, 1}, {1920, 192, 2},
      {2560, 240, 2}, {1920, 288, 3}, {3840, 96, 2}, {7680, 192, 3}, {100000, {}, 8},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(platform::ChooseScale(r.width, r.dpi), r.scale)
        << r.width << " pixels, " << r.dpi.value_or(0) << " dpi";
  }
}

// Coordinates are rounded down, not towards zero as C++ division does: -3 / 2 must give -2, not
// -1. Otherwise the host pixels on both sides of the origin would fall into program pixel 0.
TEST(DisplayScale, HostPixelsComeBackInTheProgramsCoordinates) {
  EXPECT_EQ(platform::ToProgram(win::POINT{7, 9}, 2), (win::POINT{3, 4}));
  // A point left of or above the primary monitor stays there.
  EXPECT_EQ(platform::ToProgram(win::POINT{-1, -3}, 2), (win::POINT{-1, -2}));
  EXPECT_EQ(platform::ToProgram(win::POINT{-7, 5}, 3), (win::POINT{-3, 1}));
  // A monitor keeps its whole program pixels.
  EXPECT_EQ(platform::ToProgram(win::RECT{0, 0, 3840, 2160}, 2), (win::RECT{0, 0, 1920, 1080}));
  // The right and bottom edges round down too: 5761 / 2 becomes 2880 and 1081 / 2 becomes 540, so
  // the odd last column and row, only half a program pixel, are left out.
  EXPECT_EQ(platform::ToProgram(win::RECT{3840, 0, 5761, 1081}, 2),
            (win::RECT{1920, 0, 2880, 540}));
  EXPECT_EQ(platform::ToProgram(win::RECT{-1920, 0, 0, 1080}, 3), (win::RECT{-640, 0, 0, 360}));
}

// The result is a bounding box, so it may take in areas that no monitor shows, and its origin goes
// negative with a monitor left of or above the primary. With no monitor at all it is 640 by 480,
// not empty.
TEST(DisplayScale, TheVirtualScreenHoldsEveryMonitor) {
  EXPECT_EQ(platform::VirtualScreen({}), (win::RECT{0, 0, 640, 480}));
  EXPECT_EQ(platform::VirtualScreen({{{0, 0, 1280, 1024}}}), (win::RECT{0, 0, 1280, 1024}));
  EXPECT_EQ(platform::VirtualScreen({{{0, 0, 1280, 1024}}, {{1280, 100, 2080, 700}}}),
            (win::RECT{0, 0, 2080, 1024}));
  EXPECT_EQ(platform::VirtualScreen({{{0, 0, 800, 600}}, {{-640, -480, 0, 0}}}),
            (win::RECT{-640, -480, 800, 600}));
}

// Every pixel of a magnified part is the pixel it stands for, whatever the part's width: the
// doubling runs four pixels at a time and the rest one by one.
TEST(DisplayScale, EveryMagnifiedPixelIsTheOneItStandsFor) {
  // Each source pixel gets its own value, row * 100 + column, so that a wrong row or column shows.
  // The 12 columns hold the widest part: left 2 plus width 9 ends at 11.
  win::Surface s(12, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 12; ++x)
      s.Row(y)[x] = static_cast<std::uint32_t>(y * 100 + x);
  }
  for (int n : {2, 3}) {
    for (win::LONG left = 0; left < 3; ++left) {
      for (win::LONG width = 1; width <= 9; ++width) {
        const win::RECT part{left, 1, left + width, 3};
        // One column more than the magnified part needs: it must keep its 0xFFFFFFFF, which no
        // source pixel has, so a write past a row's end is caught.
        const auto pitch = static_cast<std::size_t>(width * n + 1);
        std::vector<std::uint32_t> image(pitch * 2 * n, 0xFFFFFFFF);
        win::MagnifyInto(s, part, n, image.data(), pitch);
        for (std::size_t y = 0; y < static_cast<std::size_t>(2 * n); ++y) {
          for (std::size_t x = 0; x < pitch; ++x) {
            // Integer division leads back to the source pixel. At scale 3 with left 2, image pixel
            // x 7, y 4 comes from column 2 + 7 / 3 = 4 of row 1 + 4 / 3 = 2, value 204.
            const std::uint32_t want =
                x < static_cast<std::size_t>(width * n)
                    ? s.Row(1 + static_cast<int>(y) / n)[left + static_cast<int>(x) / n]
                    : 0xFFFFFFFF;
            ASSERT_EQ(image[y * pitch + x], want) << "scale " << n << ", part from " << left << ", "
                                                  << width << " wide, at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(DisplayScale, AMagnifiedSurfaceDoublesEachPixelSharply) {
  win::Surface s(2, 2);
  s.Row(0)[0] = 1;
  s.Row(0)[1] = 2;
  s.Row(1)[0] = 3;
  s.Row(1)[1] = 4;
  win::Surface m = win::Magnified(s, 2);
  ASSERT_EQ(m.width, 4);
  ASSERT_EQ(m.height, 4);
  const std::vector<std::uint32_t> expected{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
  EXPECT_EQ(m.pixels, expected);
  EXPECT_EQ(win::Magnified(s, 1).pixels, s.pixels);

  // A part goes to its place in a larger image.
  std::vector<std::uint32_t> image(6 * 6, 0);
  // The part is the single pixel of value 4. The target pointer skips three rows of 6 and three
  // columns, so the 3 by 3 block fills the lower right quarter and the rest must stay 0.
  win::MagnifyInto(s, {1, 1, 2, 2}, 3, image.data() + 3 * 6 + 3, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(image[y * 6 + x], x >= 3 && y >= 3 ? 4u : 0u) << x << "," << y;
    }
  }
}

}  // namespace
