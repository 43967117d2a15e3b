#include "platform/backend/x11/internal/foreign_window.h"

#include <gtest/gtest.h>

namespace {

using platform::x11::DrawnSide;

// However large the window a screen-saver host gives, the screen drawn into it, and every buffer
// of that size, has at most 16,384 pixels on a side.
TEST(ForeignWindow, TheScreenOfAGivenWindowHasAtMost16384PixelsOnASide) {
  struct Case {
    int windowSide;
    int drawnSide;
  };
  const Case cases[] = {{1, 1},         {640, 640},     {8000, 8000},  {16384, 16384},
                        {16385, 16384}, {32767, 16384}, {65535, 16384}};
  for (const Case& c : cases)
    EXPECT_EQ(DrawnSide(c.windowSide), c.drawnSide) << c.windowSide;
}

}  // namespace
