// A reset gives a fresh platform: what it makes for the whole run (the stock objects, the system
// colours' brushes, the cursors) is made again, and no handle kept from before names it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "resources/program_resources.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

COLORREF BrushColor(HGDIOBJ brush) {
  LOGBRUSH made;
  return GetObject(brush, sizeof made, &made) != 0 ? made.lbColor : CLR_INVALID;
}

// The standard arrow: 12 by 19 pixels, its tip at the hot spot and opaque.
void ExpectTheArrowShown() {
  SetCursor(LoadCursor(0, IDC_ARROW));
  const platform::CursorImage* image = platform::CurrentCursorImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels.width, 12);
  EXPECT_EQ(image->pixels.height, 19);
  EXPECT_TRUE(image->opaque[0]);
}

void ExpectStockObjectsAndSystemColors() {
  const struct {
    int index;
    COLORREF color;
  } brushes[] = {{WHITE_BRUSH, RGB(255, 255, 255)},
                 {LTGRAY_BRUSH, RGB(192, 192, 192)},
                 {GRAY_BRUSH, RGB(128, 128, 128)},
                 {DKGRAY_BRUSH, RGB(64, 64, 64)},
                 {BLACK_BRUSH, RGB(0, 0, 0)}};
  for (const auto& b : brushes)
    EXPECT_EQ(BrushColor(GetStockObject(b.index)), b.color) << "stock brush " << b.index;
  for (int color = COLOR_SCROLLBAR; color <= COLOR_BTNHIGHLIGHT; ++color)
    EXPECT_EQ(BrushColor(GetSysColorBrush(color)), GetSysColor(color)) << "colour " << color;
}

// The first run makes the stock objects before the window system and the arrow before the
// program's cursor; the second the other way round, so that each new object takes a slot that
// an old one of the kind looked for had.
TEST(PlatformResetTest, StockObjectsSystemColorsAndCursorsAreRightAfterAReset) {
  vistrel_test::StartHeadlessScreen();
  vistrel::RegisterProgramResources();
  ExpectStockObjectsAndSystemColors();
  ASSERT_TRUE(GetDesktopWindow());
  ExpectTheArrowShown();
  ASSERT_TRUE(LoadCursor(0, "cursor_1"));
  vistrel_test::StopHeadlessScreen();

  vistrel_test::StartHeadlessScreen();
  vistrel::RegisterProgramResources();
  ASSERT_TRUE(GetDesktopWindow());
  HCURSOR program = LoadCursor(0, "cursor_1");
  ASSERT_TRUE(program);
  ExpectStockObjectsAndSystemColors();
  EXPECT_NE(LoadCursor(0, IDC_ARROW), program);
  ExpectTheArrowShown();
  vistrel_test::StopHeadlessScreen();
}

}  // namespace
