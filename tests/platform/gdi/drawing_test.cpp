// Drawing rules of GDI, checked pixel by pixel on memory device contexts and windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"
#include "tests/platform/host/fresh_platform.h"

namespace {

using namespace win;

// RGB puts red in the lowest byte, so kRed is 0x0000FF and kBlue is 0xFF0000. GetPixel returns the
// same layout, which is why the tests compare its result with these constants directly.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Gives each test a fresh platform with a headless screen, and releases what the test registered.
// Canvas and Keep add handles to the two lists and TearDown empties them into DeleteDC and
// DeleteObject. A handle made without either helper has to be released by the test itself.
class DrawingTest : public ::testing::Test {
 protected:
  // At 32 bits a colour reads back exactly as it was drawn. Tests about palettes on the screen
  // switch to 8 bits by calling UseScreen again.
  void SetUp() override { UseScreen(32); }
  void TearDown() override {
    // Contexts go before objects, because GDI refuses to delete a bitmap that is still selected
    // into a device context, and each canvas still has its own selected here.
    for (HDC dc : dcs_)
      DeleteDC(dc);
    for (HGDIOBJ o : objects_)
      DeleteObject(o);
    // Comes after the deletions, so that the handles are released on the platform that made them.
    vistrel_test::StartFresh();
  }
  // The fresh start comes first and the backend is put in afterwards. Only the depth varies; the
  // screen is 320 x 240 at each one. Tests that call this themselves do so before they ask for a
  // device context of the new screen.
  void UseScreen(int bits) {
    vistrel_test::StartFresh();
    platform::UseBackend(
        std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{320, 240, bits}));
  }
  // A memory device context holding a w x h bitmap filled with white.
  HDC Canvas(int w, int h) {
    // The null handle asks for a memory context that matches the screen. The tests read red and
    // blue back from a canvas, so the bitmap made from this still empty context must hold colours.
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    // The previously selected bitmap is not kept, since the canvas keeps its own bitmap until the
    // context is deleted.
    SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    // A blank bitmap starts out black, so without this fill the untouched pixels would read as '?'
    // or, in tests with black ink, as '#'.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    dcs_.push_back(dc);
    objects_.push_back(bitmap);
    return dc;
  }
  // Registers an object for deletion in TearDown and hands it back with its own handle type, so a
  // creation call can stand directly inside the drawing call that uses it. The object then
  // outlives that call, as GDI needs for a selected object.
  template <class H>
  H Keep(H object) {
    objects_.push_back(object);
    return object;
  }
  // The row of pixels as characters: '#' for the colour, '.' for white, '?' for anything else.
  static std::string Row(HDC dc, int y, int width, COLORREF ink) {
    std::string out;
    // The ink is compared before white, and a colour that is neither becomes '?'. With red as ink,
    // a blue or black pixel is therefore '?', which some pictures below use on purpose.
    for (int x = 0; x < width; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      out += c == ink ? '#' : c == kWhite ? '.' : '?';
    }
    return out;
  }
  // Rows run from top to bottom, so the result can be compared with a picture written out as
  // strings, and a failed comparison prints both pictures.
  static std::vector<std::string> Picture(HDC dc, int w, int h, COLORREF ink) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y)
      rows.push_back(Row(dc, y, w, ink));
    return rows;
  }

 private:
  std::vector<HDC> dcs_;
  std::vector<HGDIOBJ> objects_;
};

using Rows = std::vector<std::string>;

TEST_F(DrawingTest, FillRectExcludesTheRightAndBottomEdgesAndClips) {
  struct Case {
    RECT rect;
    Rows picture;
  };
  // The rectangle (1,1)-(3,3) fills columns and rows 1 and 2 only. For (-5,-5)-(1,2) what remains
  // after clipping is column 0 in rows 0 and 1. A rectangle of zero width, or one whose left edge
  // is right of its right edge, paints nothing; the corners are not swapped.
  const Case cases[] = {
      {{1, 1, 3, 3}, {"....", ".##.", ".##.", "...."}},
      {{-5, -5, 1, 2}, {"#...", "#...", "....", "...."}},
      {{3, 3, 9, 9}, {"....", "....", "....", "...#"}},
      {{2, 2, 2, 4}, {"....", "....", "....", "...."}},
      {{3, 1, 1, 3}, {"....", "....", "....", "...."}},
  };
  for (const Case& c : cases) {
    // Each case gets a new canvas, so no pixels are left over from the case before.
    HDC dc = Canvas(4, 4);
    HBRUSH red = Keep(CreateSolidBrush(kRed));
    FillRect(dc, &c.rect, red);
    EXPECT_EQ(Picture(dc, 4, 4, kRed), c.picture) << c.rect.left << "," << c.rect.top;
  }
}

// Rectangle(0, 0, 5, 4) leaves out column 5 and row 4, so the outline lies on columns 0 and 4 and
// rows 0 and 3. With the null pen the figure is one pixel smaller each way: the brush covers 4 x 3
// pixels, not 5 x 4.
TEST_F(DrawingTest, RectangleDrawsThePenOutlineAndTheBrushInside) {
  struct Case {
    int pen;    // stock pen
    int brush;  // stock brush
    Rows picture;
  };
  // The ink is black: the black pen or the black brush.
  const Case cases[] = {
      {BLACK_PEN, WHITE_BRUSH, {"#####.", "#...#.", "#...#.", "#####.", "......"}},
      {BLACK_PEN, NULL_BRUSH, {"#####.", "#...#.", "#...#.", "#####.", "......"}},
      {NULL_PEN, BLACK_BRUSH, {"####..", "####..", "####..", "......", "......"}},
      {BLACK_PEN, BLACK_BRUSH, {"#####.", "#####.", "#####.", "#####.", "......"}},
  };
  for (const Case& c : cases) {
    HDC dc = Canvas(6, 5);
    SelectObject(dc, GetStockObject(c.pen));
    SelectObject(dc, GetStockObject(c.brush));
    Rectangle(dc, 0, 0, 5, 4);
    EXPECT_EQ(Picture(dc, 6, 5, kBlack), c.picture) << c.pen << " " << c.brush;
  }
}

// No pen is selected, so the black ink comes from the pen a new device context starts with. The
// line from (2,4) to (2,0) runs upwards and fills rows 4 to 1, which shows that the omitted pixel
// is the end point and not the lower or right one. A line from a point to itself draws nothing.
TEST_F(DrawingTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    POINT from, to;
    Rows picture;
  };
  const Case cases[] = {
      {{0, 1}, {4, 1}, {".....", "####.", ".....", ".....", "....."}},
      {{2, 4}, {2, 0}, {".....", "..#..", "..#..", "..#..", "..#.."}},
      {{0, 0}, {4, 4}, {"#....", ".#...", "..#..", "...#.", "....."}},
      {{3, 3}, {3, 3}, {".....", ".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    HDC dc = Canvas(5, 5);
    MoveTo(dc, c.from.x, c.from.y);
    LineTo(dc, c.to.x, c.to.y);
    EXPECT_EQ(Picture(dc, 5, 5, kBlack), c.picture) << c.to.x << "," << c.to.y;
    POINT at;
    // MoveToEx reports the position it replaces, which is how the test reads where LineTo left it.
    // Moving to (0,0) does no harm, since the canvas is not drawn on again.
    MoveToEx(dc, 0, 0, &at);
    EXPECT_EQ(at, c.to) << "the current position moves to the end point";
  }
}

TEST_F(DrawingTest, BlitsCopyClipAndCombine) {
  // The source is red in its top-left 2 x 2 pixels and white elsewhere, so the place of the red in
  // each result shows which source pixels were copied.
  HDC source = Canvas(4, 4);
  RECT block{0, 0, 2, 2};
  FillRect(source, &block, Keep(CreateSolidBrush(kRed)));
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy;
    DWORD rop;
    Rows picture;
  };
  // In "source edge clips" the copy starts at source (1,1), the last red pixel, so only target
  // (0,0) turns red. In "negative place" the target starts at (-1,-1), so source (1,1) again lands
  // on (0,0). Black is neither the ink nor white and shows as '?' in the last two cases.
  const Case cases[] = {
      {"copy", 1, 1, 2, 2, 0, 0, SRCCOPY, {"....", ".##.", ".##.", "...."}},
      {"source edge clips", 0, 0, 4, 4, 1, 1, SRCCOPY, {"#...", "....", "....", "...."}},
      {"negative place", -1, -1, 3, 3, 0, 0, SRCCOPY, {"#...", "....", "....", "...."}},
      {"white xor white is black", 0, 0, 1, 1, 3, 3, SRCINVERT, {"?...", "....", "....", "...."}},
      {"blackness", 3, 0, 1, 1, 0, 0, BLACKNESS, {"...?", "....", "....", "...."}},
  };
  for (const Case& c : cases) {
    HDC dc = Canvas(4, 4);
    BitBlt(dc, c.x, c.y, c.w, c.h, source, c.sx, c.sy, c.rop);
    EXPECT_EQ(Picture(dc, 4, 4, kRed), c.picture) << c.name;
  }
  // Within one bitmap the source is read before it is overwritten.
  HDC strip = Canvas(5, 1);
  // Each pixel holds its own column number as its red value, so a shifted copy can be told from a
  // smeared one.
  for (int x = 0; x < 5; ++x)
    SetPixel(strip, x, 0, RGB(x, 0, 0));
  // Source and target overlap by three pixels. Copied in place from left to right, pixel 0 would
  // spread over the whole strip; the expected red values are 0, 0, 1, 2, 3.
  BitBlt(strip, 1, 0, 4, 1, strip, 0, 0, SRCCOPY);
  for (int x = 1; x < 5; ++x)
    EXPECT_EQ(GetPixel(strip, x, 0), RGB(x - 1, 0, 0)) << x;
}

// The source is one red and one white pixel. Stretched to 4 x 2, each source pixel covers two
// columns in both rows, giving "##..". A target at x = 2 with width -2 covers the same columns 0
// and 1 but runs leftwards, so the red source column 0 lands in column 1.
TEST_F(DrawingTest, StretchBltScalesToTheNearestPixelAndMirrors) {
  HDC source = Canvas(2, 1);
  SetPixel(source, 0, 0, kRed);
  HDC wide = Canvas(4, 2);
  StretchBlt(wide, 0, 0, 4, 2, source, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Picture(wide, 4, 2, kRed), (Rows{"##..", "##.."}));
  HDC mirrored = Canvas(2, 1);
  StretchBlt(mirrored, 2, 0, -2, 1, source, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Picture(mirrored, 2, 1, kRed), (Rows{".#"}));
}

TEST_F(DrawingTest, PaletteIndexColoursResolveThroughTheSelectedPalette) {
  // LOGPALETTE ends in an array of one entry. The member after it provides the storage for the
  // others, which CreatePalette reads as one run of palNumEntries entries.
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[2];
  } data;
  data.header.palNumEntries = 3;
  data.header.palPalEntry[0] = {10, 20, 30, 0};
  data.more[0] = {255, 0, 0, 0};
  data.more[1] = {0, 0, 255, 0};
  HPALETTE palette = Keep(CreatePalette(&data.header));
  HDC dc = Canvas(3, 1);
  // The palette has to be selected before the fills, because a PALETTEINDEX brush names only an
  // entry number and gets its colour from the palette of the context it is used on.
  SelectPalette(dc, palette, FALSE);
  for (int i = 0; i < 3; ++i) {
    // One pixel per entry: column i is filled with palette entry i.
    RECT one{i, 0, i + 1, 1};
    FillRect(dc, &one, Keep(CreateSolidBrush(PALETTEINDEX(i))));
  }
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 1, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 2, 0), kBlue);
}

TEST_F(DrawingTest, NearestPaletteIndexTakesTheSmallestSquaredDistanceAndTheLowestOnTies) {
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[3];
  } data;
  data.header.palNumEntries = 4;
  data.header.palPalEntry[0] = {0, 0, 0, 0};
  data.more[0] = {100, 0, 0, 0};
  data.more[1] = {0, 100, 0, 0};
  data.more[2] = {100, 0, 0, 0};  // the same colour as entry 1
  // (50, 50, 0) is as far from entries 0, 1 and 2 as can be: a tie of three.
  HPALETTE palette = Keep(CreatePalette(&data.header));
  struct Case {
    COLORREF color;
    UINT index;
  };
  // For (49,51,0) the squared distances are 5002 to entry 0, 5202 to entry 1 and 4802 to entry 2,
  // so 2 wins. (50,50,0) is 5000 away from entry 0 as well as from the others, and the lowest
  // index is taken. (100,0,0) matches entries 1 and 3 exactly and gives 1.
  const Case cases[] = {
      {RGB(0, 0, 0), 0},   {RGB(90, 0, 0), 1},  {RGB(100, 0, 0), 1},
      {RGB(50, 50, 0), 0}, {RGB(49, 51, 0), 2}, {RGB(20, 0, 10), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetNearestPaletteIndex(palette, c.color), c.index);
}

// The first half draws blue text on a red band and sorts the pixels into inside and outside the
// measured extent. The second half repeats the drawing in transparent mode, where the red
// background colour is set but must not appear.
TEST_F(DrawingTest, TextSitsOnAnOpaqueBandUnlessTransparent) {
  HDC dc = Canvas(80, 30);
  SetTextColor(dc, kBlue);
  SetBkColor(dc, kRed);
  SIZE extent;
  ASSERT_TRUE(GetTextExtentPoint(dc, "Hi", 2, &extent));
  EXPECT_GT(extent.cx, 4);
  // The older call returns both sizes in one DWORD, with the width in the low word and the height
  // in the high word.
  EXPECT_EQ(GetTextExtent(dc, "Hi", 2), static_cast<DWORD>(extent.cx | (extent.cy << 16)));
  TextOut(dc, 2, 3, "Hi", 2);
  int blue = 0, red = 0, other = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 80; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // The band is the text extent placed at the TextOut position, again without its right and
      // bottom edges. A pixel outside it that is not white means that either the extent or the
      // drawing is off.
      bool inBand = x >= 2 && x < 2 + extent.cx && y >= 3 && y < 3 + extent.cy;
      if (!inBand) {
        EXPECT_EQ(c, kWhite) << x << "," << y;
        continue;
      }
      (c == kBlue ? blue : c == kRed ? red : other)++;
    }
  }
  EXPECT_GT(blue, 10);
  EXPECT_GT(red, blue) << "the band is mostly background";
  EXPECT_EQ(other, 0) << "glyphs are drawn in one colour, without smoothing";
  HDC clear = Canvas(80, 30);
  SetBkMode(clear, TRANSPARENT);
  SetBkColor(clear, kRed);
  TextOut(clear, 2, 3, "Hi", 2);
  // Only red is looked for. The glyphs have the default text colour and read as '?', so they do
  // not disturb the search.
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(Row(clear, y, 80, kRed).find('#'), std::string::npos) << y;
  }
}

TEST_F(DrawingTest, StockObjectsStayAndDeletedHandlesAreRefused) {
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(GetStockObject(9)) << "there is no stock object 9";
  // Live brushes are compared with a count taken here, not with a fixed number, so the test does
  // not depend on how many exist already.
  std::size_t brushes = HandleTable::Get().LiveCount(HandleKind::Brush);
  HBRUSH brush = CreateSolidBrush(kRed);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Brush), brushes + 1);
  EXPECT_TRUE(DeleteObject(brush));
  // Exactly two misuses have to follow: the second deletion and the fill with the deleted brush.
  // Making the canvas in between must add none, and its new handles must not make the old brush
  // handle valid again.
  std::size_t misuses = HandleTable::Get().MisuseCount();
  EXPECT_FALSE(DeleteObject(brush)) << "deleted twice";
  HDC dc = Canvas(2, 2);
  RECT all{0, 0, 2, 2};
  EXPECT_FALSE(FillRect(dc, &all, brush)) << "used after deletion";
  EXPECT_EQ(HandleTable::Get().MisuseCount(), misuses + 2);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Brush), brushes);
}

// GetObject returns the number of bytes it wrote, so the full structure size means success and 0
// means the handle was refused. The hollow brush reports colour 0.
TEST_F(DrawingTest, GetObjectDescribesABrushAsItWasMade) {
  struct Case {
    HGDIOBJ brush;
    UINT style;
    COLORREF color;
  };
  for (Case c : {Case{Keep(CreateSolidBrush(kRed)), BS_SOLID, kRed},
                 Case{GetStockObject(BLACK_BRUSH), BS_SOLID, kBlack},
                 Case{GetStockObject(HOLLOW_BRUSH), BS_HOLLOW, 0}}) {
    LOGBRUSH lb;
    EXPECT_EQ(GetObject(c.brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, c.style);
    EXPECT_EQ(lb.lbColor, c.color);
  }
  HBRUSH gone = CreateSolidBrush(kRed);
  DeleteObject(gone);
  LOGBRUSH lb;
  EXPECT_EQ(GetObject(gone, sizeof lb, &lb), 0);
}

// Every call on a device context that is gone, or on a handle of another kind, fails as its
// Windows counterpart does, draws nothing and counts a misuse.
TEST_F(DrawingTest, CallsOnADeadOrForeignDeviceContextFail) {
  // The calls signal failure in different ways, with zero, false, a null handle or CLR_INVALID.
  // Each lambda turns its own convention into one answer: true if the call failed as expected.
  struct Call {
    const char* name;
    std::function<bool(HDC)> fails;
  };
  HDC good = Canvas(2, 2);
  RECT all{0, 0, 2, 2};
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  SIZE size;
  TEXTMETRIC metrics;
  const Call calls[] = {
      {"DeleteDC", [](HDC dc) { return !DeleteDC(dc); }},
      {"ReleaseDC", [](HDC dc) { return ReleaseDC(HWND{}, dc) == 0; }},
      {"SelectObject", [&](HDC dc) { return !SelectObject(dc, black); }},
      {"SetTextColor", [](HDC dc) { return SetTextColor(dc, kRed) == CLR_INVALID; }},
      {"GetBkColor", [](HDC dc) { return GetBkColor(dc) == CLR_INVALID; }},
      {"SetBkMode", [](HDC dc) { return SetBkMode(dc, TRANSPARENT) == 0; }},
      {"SetROP2", [](HDC dc) { return SetROP2(dc, R2_XORPEN) == 0; }},
      {"FillRect", [&](HDC dc) { return !FillRect(dc, &all, HBRUSH{black}); }},
      {"Rectangle", [](HDC dc) { return !Rectangle(dc, 0, 0, 2, 2); }},
      {"MoveToEx", [](HDC dc) { return !MoveToEx(dc, 0, 0, nullptr); }},
      {"LineTo", [](HDC dc) { return !LineTo(dc, 1, 1); }},
      {"SetPixel", [](HDC dc) { return SetPixel(dc, 0, 0, kRed) == CLR_INVALID; }},
      {"GetPixel", [](HDC dc) { return GetPixel(dc, 0, 0) == CLR_INVALID; }},
      {"PatBlt", [](HDC dc) { return !PatBlt(dc, 0, 0, 2, 2, BLACKNESS); }},
      {"BitBlt into it", [&](HDC dc) { return !BitBlt(dc, 0, 0, 2, 2, good, 0, 0, SRCCOPY); }},
      {"BitBlt from it", [&](HDC dc) { return !BitBlt(good, 0, 0, 2, 2, dc, 0, 0, SRCCOPY); }},
      {"TextOut", [](HDC dc) { return !TextOut(dc, 0, 0, "A", 1); }},
      {"GetTextExtentPoint", [&](HDC dc) { return !GetTextExtentPoint(dc, "A", 1, &size); }},
      {"GetTextMetrics", [&](HDC dc) { return !GetTextMetrics(dc, &metrics); }},
      {"SelectPalette",
       [](HDC dc) {
         return !SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
       }},
  };
  HDC dead = CreateCompatibleDC(HDC{});
  DeleteDC(dead);
  // Carries the raw value of a live stock brush in a device context type. The compiler accepts it,
  // so only the kind recorded for the handle can tell the calls to refuse it.
  HDC foreign{black.raw};
  for (HDC bad : {dead, foreign}) {
    for (const Call& call : calls) {
      // The count is taken anew for each call, so every call has to report its own misuse. More
      // than one per call is accepted.
      std::size_t misuses = HandleTable::Get().MisuseCount();
      EXPECT_TRUE(call.fails(bad)) << call.name;
      EXPECT_GT(HandleTable::Get().MisuseCount(), misuses) << call.name;
    }
  }
  // The good canvas is the target of "BitBlt from it". Had that copy gone ahead in any form that
  // changed a pixel, the picture would no longer be all white.
  EXPECT_EQ(Picture(good, 2, 2, kBlack), (Rows{"..", ".."})) << "nothing was drawn";
}

// The same for a graphic object that is gone or a handle of another kind, on a live device
// context: the calls fail and count a misuse (GetObject only says it filled in nothing).
TEST_F(DrawingTest, CallsWithADeadOrForeignObjectFail) {
  struct Call {
    const char* name;
    std::function<bool(HGDIOBJ)> fails;
    // True for calls that must add to the misuse count. GetObject sets it to false, and the
    // comparison below then requires that its count stays the same.
    bool misuse = true;
  };
  HDC good = Canvas(2, 2);
  RECT all{0, 0, 2, 2};
  PALETTEENTRY entry;
  BITMAP bm;
  const Call calls[] = {
      {"SelectObject", [&](HGDIOBJ o) { return !SelectObject(good, o); }},
      {"DeleteObject", [](HGDIOBJ o) { return !DeleteObject(o); }},
      {"GetObject", [&](HGDIOBJ o) { return GetObject(o, sizeof bm, &bm) == 0; }, false},
      {"FillRect", [&](HGDIOBJ o) { return !FillRect(good, &all, HBRUSH{o.raw}); }},
      {"SelectPalette", [&](HGDIOBJ o) { return !SelectPalette(good, HPALETTE{o.raw}, FALSE); }},
      {"GetNearestPaletteIndex",
       [](HGDIOBJ o) { return GetNearestPaletteIndex(HPALETTE{o.raw}, kRed) == CLR_INVALID; }},
      {"GetPaletteEntries",
       [&](HGDIOBJ o) { return GetPaletteEntries(HPALETTE{o.raw}, 0, 1, &entry) == 0; }},
  };
  HBRUSH dead = CreateSolidBrush(kRed);
  DeleteObject(dead);
  // Here the foreign handle is the live canvas itself passed as an object. DeleteObject must
  // refuse it without harm, because the later calls and the final picture still use that canvas.
  HGDIOBJ foreign;
  foreign.raw = good.raw;
  for (HGDIOBJ bad : {HGDIOBJ{dead}, foreign}) {
    for (const Call& call : calls) {
      std::size_t misuses = HandleTable::Get().MisuseCount();
      EXPECT_TRUE(call.fails(bad)) << call.name;
      EXPECT_EQ(HandleTable::Get().MisuseCount() > misuses, call.misuse) << call.name;
    }
  }
  EXPECT_EQ(Picture(good, 2, 2, kBlack), (Rows{"..", ".."})) << "nothing was drawn";
}

// Selecting the canvas's former bitmap back into the first context is what frees the new one for
// the second. The refused attempt must leave the second context usable, since the same selection
// succeeds there afterwards.
TEST_F(DrawingTest, ABitmapIsSelectedIntoOneDeviceContextAtATime) {
  HDC first = Canvas(2, 2);
  HBITMAP bitmap = Keep(CreateCompatibleBitmap(first, 3, 3));
  HDC second = CreateCompatibleDC(HDC{});
  HGDIOBJ old = SelectObject(first, bitmap);
  EXPECT_TRUE(old);
  EXPECT_FALSE(SelectObject(second, bitmap)) << "already in the first";
  SelectObject(first, old);
  EXPECT_TRUE(SelectObject(second, bitmap));
  BITMAP info;
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // This context was not made by Canvas, so it is deleted by hand. That also releases the bitmap
  // before TearDown deletes it.
  DeleteDC(second);
}

// Shows the same fill before and after a palette is realised. At first (250,10,5) becomes pure
// red, at a squared distance of 25 + 100 + 25 = 150; once the exact colour is in the system
// palette, it is kept.
TEST_F(DrawingTest, AnEightBitScreenShowsColoursOfItsSystemPalette) {
  UseScreen(8);
  HDC screen = GetDC(HWND{});
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  HDC dc = Canvas(2, 1);
  RECT one{0, 0, 1, 1};
  FillRect(dc, &one, Keep(CreateSolidBrush(RGB(250, 10, 5))));
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed) << "nearest of the 20 static colours";
  struct {
    LOGPALETTE header;
  } data;
  // A single entry fits into LOGPALETTE itself, so no extra storage follows the header.
  data.header.palNumEntries = 1;
  data.header.palPalEntry[0] = {250, 10, 5, 0};
  HPALETTE palette = Keep(CreatePalette(&data.header));
  SelectPalette(screen, palette, FALSE);
  // RealizePalette returns how many system palette entries it changed: one for the new colour,
  // then none, because it is already there.
  EXPECT_EQ(RealizePalette(screen), 1u);
  EXPECT_EQ(RealizePalette(screen), 0u) << "already realised";
  // The canvas never had the palette selected. It shows the exact colour because matching uses the
  // system palette, which the screen's context changed for both.
  FillRect(dc, &one, Keep(CreateSolidBrush(RGB(250, 10, 5))));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(250, 10, 5)) << "now in the system palette";
  ReleaseDC(HWND{}, screen);
}

// A bitmap made from a DIB shows the DIB's pixels as they were when it was made, on a deep
// screen (where decoding waits for the first draw) and on an 8-bit one (nearest colours of the
// system palette of that moment).
TEST_F(DrawingTest, ABitmapFromADibShowsItsPixelsAsTheyWereWhenItWasMade) {
  for (int screenBits : {32, 8}) {
    SCOPED_TRACE(screenBits);
    UseScreen(screenBits);
    // The colour table must follow the header directly in memory, since the whole structure is
    // passed as a BITMAPINFO. Setting biClrUsed to 2 says the table ends after two colours instead
    // of the 256 that 8 bits allow.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[2];
    } info{};
    info.header = {.biSize = sizeof(BITMAPINFOHEADER),
                   .biWidth = 3,
                   .biHeight = 2,
                   .biPlanes = 1,
                   .biBitCount = 8,
                   .biClrUsed = 2};
    info.colors[0] = {.rgbBlue = 255};
    info.colors[1] = {.rgbBlue = 8, .rgbGreen = 240, .rgbRed = 16};
    // Bottom-up rows of 4 bytes: the bottom row is 0 0 1, the top row 1 0 1.
    std::uint8_t bits[8] = {0, 0, 1, 0, 1, 0, 1, 0};
    HDC screen = GetDC(HWND{});
    HBITMAP bitmap =
        Keep(CreateDIBitmap(screen, &info.header, CBM_INIT, bits,
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, sizeof bits));
    ASSERT_TRUE(bitmap);
    // Clears the caller's pixels after the bitmap was made. If a put-off decoding read this buffer
    // later, every pixel would show colour 0, which is blue.
    std::fill(std::begin(bits), std::end(bits), 0);
    struct {
      LOGPALETTE header;
    } palette;
    // Brings the exact colour of DIB entry 1 into the system palette, but only after the bitmap
    // exists. On the 8-bit screen the bitmap must keep the nearest colour chosen earlier and not
    // move to the exact one.
    palette.header.palNumEntries = 1;
    palette.header.palPalEntry[0] = {16, 240, 8, 0};
    SelectPalette(screen, Keep(CreatePalette(&palette.header)), FALSE);
    RealizePalette(screen);
    BITMAP size;
    ASSERT_EQ(GetObject(bitmap, sizeof size, &size), static_cast<int>(sizeof size));
    EXPECT_EQ(size.bmWidth, 3);
    EXPECT_EQ(size.bmHeight, 2);
    HDC dc = CreateCompatibleDC(screen);
    SelectObject(dc, bitmap);
    // On 8 bits (16,240,8) had become (0,255,0), its nearest static colour. The pixels read below
    // cover both rows, so a picture that is upside down fails as well.
    const COLORREF one = screenBits == 8 ? RGB(0, 255, 0) : RGB(16, 240, 8);
    EXPECT_EQ(GetPixel(dc, 0, 0), one);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 1), one);
    EXPECT_EQ(GetPixel(dc, 0, 1), kBlue);
    DeleteDC(dc);
    ReleaseDC(HWND{}, screen);
  }
}

TEST_F(DrawingTest, ADibThatCannotBeDecodedMakesNoBitmap) {
  BITMAPINFOHEADER header{.biSize = sizeof(BITMAPINFOHEADER),
                          .biWidth = 2,
                          .biHeight = 2,
                          .biPlanes = 1,
                          .biBitCount = 24};
  // Two 24-bit pixels take 6 bytes, padded to 8 per row, so two rows need exactly these 16 bytes.
  const std::uint8_t bits[16] = {};
  HDC screen = GetDC(HWND{});
  // Takes the header by reference, so each change below applies to the next call. The first call
  // succeeds, which pins each later failure on the one field that was changed.
  auto make = [&] {
    return CreateDIBitmap(screen, &header, CBM_INIT, bits,
                          reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                          sizeof bits);
  };
  HBITMAP good = Keep(make());
  EXPECT_TRUE(good);
  header.biPlanes = 2;
  EXPECT_FALSE(make());
  // Restored so that the compression is the only thing wrong in the last attempt.
  header.biPlanes = 1;
  header.biCompression = BI_RLE8;
  EXPECT_FALSE(make()) << "RLE8 at 24 bits";
  ReleaseDC(HWND{}, screen);
}

// Bitmaps made from DIBs keep their pixels through any number of reads of other such bitmaps,
// far more of them than stay decoded at once, and a bitmap drawn into keeps what was drawn.
TEST_F(DrawingTest, BitmapsFromDibsKeepTheirPixelsWhileOthersAreRead) {
  constexpr int kWidth = 11, kHeight = 2, kBitmaps = 40;
  struct Format {
    const char* name;
    WORD bitCount;
    bool topDown;
    std::size_t cut;  // bytes missing from the end of the rows
  };
  // A 24-bit row is 33 bytes padded to 36. The cut leaves 6 bytes of the second stored row, which
  // is two pixels. Rows are stored bottom-up there, so the short row is the top one: y = 0 keeps x
  // = 0 and 1 and is black from x = 2.
  const Format formats[] = {
      {"8-bit", 8, false, 0},
      {"24-bit", 24, false, 0},
      {"24-bit, top-down", 24, true, 0},
      {"24-bit, its last row cut short to two pixels", 24, false, 36 - 6},
  };
  // Pixel (x, y) of bitmap i: a colour of its own.
  auto colorOf = [](int i, int x, int y) { return RGB(i * 6, x * 80 + y * 40, 255 - i); };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    // Rounds the row up to a multiple of 4 bytes: 11 becomes 12 at 8 bits, and 33 becomes 36 at 24
    // bits.
    const std::size_t stride = (kWidth * f.bitCount / 8 + 3) / 4 * 4;
    const std::size_t bitsBytes = stride * kHeight - f.cut;
    // The colour a bitmap shows at (x, y): black where its rows were cut short.
    auto expected = [&](int i, int x, int y) {
      std::size_t row = f.topDown ? y : kHeight - 1 - y;
      // A pixel counts as present only if its last byte is. In the cut format, row 1 gives 36 +
      // 3(x + 1) <= 42, which holds up to x = 1.
      return row * stride + (x + 1) * f.bitCount / 8 <= bitsBytes ? colorOf(i, x, y) : kBlack;
    };
    HDC screen = GetDC(HWND{});
    std::vector<HDC> dcs;
    for (int i = 0; i < kBitmaps; ++i) {
      struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[kWidth * kHeight];
      } info{};
      info.header = {.biSize = sizeof(BITMAPINFOHEADER),
                     .biWidth = kWidth,
                     .biHeight = f.topDown ? -kHeight : kHeight,
                     .biPlanes = 1,
                     .biBitCount = f.bitCount,
                     .biClrUsed = f.bitCount == 8 ? kWidth * kHeight : 0u};
      // Lives for one pass of the loop only, so a bitmap read later cannot depend on the caller's
      // memory.
      std::vector<std::uint8_t> bits(bitsBytes);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // The green part exceeds 255 from x = 4 on and keeps only its low byte: x = 4, y = 0
          // gives 320, stored as 64. The 22 values still differ from each other.
          COLORREF c = colorOf(i, x, y);
          std::size_t at = (f.topDown ? y : kHeight - 1 - y) * stride + x * f.bitCount / 8;
          const std::uint8_t bgr[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
          // At 8 bits every pixel gets a colour table entry of its own, numbered y * 11 + x, so
          // the indexes run from 0 to 21. At 24 bits the colour goes into the row itself, blue
          // first.
          if (f.bitCount == 8) {
            const auto index = static_cast<std::uint8_t>(y * kWidth + x);
            info.colors[index] = {bgr[0], bgr[1], bgr[2], 0};
            if (at < bits.size()) bits[at] = index;
          } else {
            for (std::size_t k = 0; k < 3; ++k)
              if (at + k < bits.size()) bits[at + k] = bgr[k];
          }
        }
      }
      HBITMAP bitmap = Keep(CreateDIBitmap(screen, &info.header, CBM_INIT, bits.data(),
                                           reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                           static_cast<DWORD>(bits.size())));
      ASSERT_TRUE(bitmap);
      dcs.push_back(CreateCompatibleDC(screen));
      SelectObject(dcs.back(), bitmap);
    }
    // Changes one pixel of the first bitmap before the others are read. Decoding that bitmap again
    // from its DIB would lose the red pixel.
    SetPixel(dcs[0], 1, 1, kRed);
    HDC copy = Canvas(kWidth, kHeight);
    // In the second round each bitmap is read again after all the others have been, when its
    // decoded pixels may have been given up.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < kBitmaps; ++i) {
        // The copy comes before the single reads, so both ways of reaching the pixels are checked
        // against the same expected colour.
        BitBlt(copy, 0, 0, kWidth, kHeight, dcs[i], 0, 0, SRCCOPY);
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kWidth; ++x) {
            COLORREF want = i == 0 && x == 1 && y == 1 ? kRed : expected(i, x, y);
            ASSERT_EQ(GetPixel(dcs[i], x, y), want) << "bitmap " << i << " at " << x << "," << y;
            ASSERT_EQ(GetPixel(copy, x, y), want) << "copy of bitmap " << i;
          }
        }
      }
    }
    for (HDC dc : dcs)
      DeleteDC(dc);
    ReleaseDC(HWND{}, screen);
  }
}

// A blank bitmap gets its pixels only when they are first needed: black whether it is first read,
// copied from or drawn into in part.
TEST_F(DrawingTest, ABlankBitmapIsBlackWhereverItIsFirstUsed) {
  constexpr int kSize = 4;
  // Each entry is the first operation to touch the pixels of a new bitmap. The last one writes a
  // single white pixel, so the other fifteen have to become black at that moment.
  const std::function<void(HDC blank, HDC canvas)> firstUses[] = {
      [](HDC blank, HDC) { EXPECT_EQ(GetPixel(blank, 3, 3), kBlack); },
      [](HDC blank, HDC canvas) {
        BitBlt(canvas, 0, 0, kSize, kSize, blank, 0, 0, SRCCOPY);
        EXPECT_EQ(GetPixel(canvas, 2, 1), kBlack);
      },
      [](HDC blank, HDC canvas) {
        BitBlt(blank, 0, 0, 1, 1, canvas, 0, 0, SRCCOPY);
        EXPECT_EQ(GetPixel(blank, 0, 0), kWhite);
        EXPECT_EQ(GetPixel(blank, 1, 0), kBlack);
      },
  };
  for (const auto& use : firstUses) {
    HDC canvas = Canvas(kSize, kSize);
    HDC blank = CreateCompatibleDC(HDC{});
    HBITMAP bitmap = Keep(CreateCompatibleBitmap(blank, kSize, kSize));
    SelectObject(blank, bitmap);
    BITMAP size;
    // Asking for the size comes before any drawing and has to work while the bitmap has no pixels
    // yet.
    ASSERT_EQ(GetObject(bitmap, sizeof size, &size), static_cast<int>(sizeof size));
    EXPECT_EQ(size.bmWidth, kSize);
    use(blank, canvas);
    EXPECT_EQ(GetPixel(blank, kSize - 1, kSize - 1), kBlack);
    DeleteDC(blank);
  }
}

// Leaves every message to the default handling, so a window of this class is simply erased with
// the class's background brush.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The popup is 50 x 40 with a 1-pixel border, so its client area is 48 wide. The child starts at
// client column 30 and is 40 wide, so only 18 of its columns can show. A fill far larger than the
// child must stop at both limits.
TEST_F(DrawingTest, AWindowDrawsInsideItselfAndItsParentsClientArea) {
  WNDCLASS c;
  c.lpfnWndProc = PlainProc;
  c.lpszClassName = "Plain";
  c.hbrBackground = Keep(CreateSolidBrush(kWhite));
  RegisterClass(&c);
  HWND top =
      CreateWindowEx(0, "Plain", "", WS_POPUP | WS_BORDER, 10, 10, 50, 40, HWND{}, 0, 0, nullptr);
  HWND child =
      CreateWindowEx(0, "Plain", "", WS_CHILD | WS_VISIBLE, 30, 5, 40, 10, top, 1, 0, nullptr);
  ShowWindow(top, SW_SHOW);
  // Has the white background painted now, so that it cannot be painted over the red later.
  UpdateWindow(top);
  HDC dc = GetDC(child);
  RECT huge{-100, -100, 100, 100};
  FillRect(dc, &huge, Keep(CreateSolidBrush(kRed)));
  ReleaseDC(child, dc);
  HDC screen = GetDC(HWND{});
  // (41,16) is the child's top-left corner on the screen: 10 for the window, 1 for the border,
  // then 30 and 5.
  EXPECT_NE(GetPixel(screen, 41, 16), kRed) << "the screen's device context is the desktop's";
  ReleaseDC(HWND{}, screen);
  // The top window's client area starts inside its 1-pixel border; the child, at (31, 6) in
  // the window, is cut at the client area's right edge.
  std::size_t contexts = HandleTable::Get().LiveCount(HandleKind::DeviceContext);
  // This context counts from the window's outer corner, border included. Columns 1 to 48 are the
  // client area and the child's rows are 6 to 15, so (48,15) is its last visible pixel.
  HDC window = GetWindowDC(top);
  EXPECT_EQ(GetPixel(window, 31, 6), kRed);
  EXPECT_EQ(GetPixel(window, 48, 15), kRed);
  EXPECT_NE(GetPixel(window, 49, 15), kRed) << "the border is outside the client area";
  EXPECT_EQ(GetPixel(window, 30, 6), kWhite);
  EXPECT_EQ(GetPixel(window, 31, 16), kWhite) << "below the child";
  ReleaseDC(top, window);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::DeviceContext), contexts);
  DestroyWindow(top);
}

}  // namespace

// Copies from bitmaps to a window are made when the window's pixels are next needed; whatever
// happens meanwhile, the window shows what the bitmaps held when they were copied.
TEST_F(DrawingTest, CopiesToAWindowShowWhatTheBitmapsHeldWhenCopied) {
  WNDCLASS c;
  c.lpfnWndProc = PlainProc;
  c.lpszClassName = "Plain";
  c.hbrBackground = Keep(CreateSolidBrush(kWhite));
  RegisterClass(&c);
  // Without a border the client area is the whole 12 x 4 window, so the columns in the steps are
  // client columns.
  HWND top = CreateWindowEx(0, "Plain", "", WS_POPUP, 0, 0, 12, 4, HWND{}, 0, 0, nullptr);
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  HDC red = Canvas(4, 4), blue = Canvas(4, 4), seen = Canvas(12, 4);
  RECT all{0, 0, 4, 4};
  FillRect(red, &all, Keep(CreateSolidBrush(kRed)));
  FillRect(blue, &all, Keep(CreateSolidBrush(kBlue)));
  HDC window = GetDC(top);
  // The steps build on each other: each starts from the window the one before left behind, so
  // their order matters. Every act only issues drawing calls, and the row is read after it.
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* row;  // row 1 of the window: '#' red, '.' white, '?' anything else (blue)
  };
  const Step steps[] = {
      {"a copy, then the bitmap changes",
       [&] {
         BitBlt(window, 0, 0, 4, 4, red, 0, 0, SRCCOPY);
         // The bitmap turns white while its copy may still be waiting. The window must show the
         // red that was there at the time of the copy.
         FillRect(red, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       },
       "####........"},
      {"a copy that later ones cover together",
       [&] {
         FillRect(red, &all, Keep(CreateSolidBrush(kRed)));
         BitBlt(window, 0, 0, 4, 4, red, 0, 0, SRCCOPY);
         // Blue goes to columns 2 to 5 and then to 0 and 1. Neither copy covers the red one alone,
         // but together they hide it.
         BitBlt(window, 2, 0, 4, 4, blue, 0, 0, SRCCOPY);
         BitBlt(window, 0, 0, 2, 4, blue, 0, 0, SRCCOPY);
       },
       "??????......"},
      {"a copy within the window after one from a bitmap",
       [&] {
         BitBlt(window, 8, 0, 2, 4, red, 0, 0, SRCCOPY);
         // The source is columns 0 to 3 of the window, which are blue by now, and the target is 6
         // to 9. The red just copied to columns 8 and 9 has to end up underneath.
         BitBlt(window, 6, 0, 4, 4, window, 0, 0, SRCCOPY);
       },
       "??????????.."},
      {"a fill over a put-off copy",
       [&] {
         BitBlt(window, 10, 0, 2, 4, red, 0, 0, SRCCOPY);
         RECT last{11, 0, 12, 4};
         // Covers only column 11 of the red copy to 10 and 11, so column 10 must still turn red.
         FillRect(window, &last, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       },
       "??????????#."},
      {"a copy that a later one covers in part",
       [&] {
         BitBlt(window, 0, 0, 4, 4, red, 0, 0, SRCCOPY);
         // Blue covers columns 1 to 4 and leaves one red column of the earlier copy, which
         // therefore cannot be dropped.
         BitBlt(window, 1, 0, 4, 4, blue, 0, 0, SRCCOPY);
       },
       "#?????????#."},
  };
  for (const Step& s : steps) {
    s.act();
    // Reading the row is what makes the window's pixels needed, so copies still waiting have to be
    // carried out here in the order they were made.
    EXPECT_EQ(Row(window, 1, 12, kRed), s.row) << s.name;
  }
  // What the window shows goes on to where it is copied.
  BitBlt(seen, 0, 0, 12, 4, window, 0, 0, SRCCOPY);
  EXPECT_EQ(Row(seen, 2, 12, kRed), "#?????????#.");
  ReleaseDC(top, window);
  DestroyWindow(top);
}
