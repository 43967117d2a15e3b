// The owner-drawn controls, pixel by pixel: panels, etched frames with captions, the logo band
// and the drawn check boxes, and the drawing resources they share.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/owner_draw_control.h"
#include "platform/user/controls.h"
#include "resources/program_resources.h"
#include "state/config_state.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;
using vistrel::ConfigState;
using vistrel::DrawingResources;
using vistrel::OwnerDrawControl;

// No expected drawing colour below equals this one, so a pixel that still has it shows that the
// control left that spot alone.
constexpr COLORREF kUntouched = RGB(255, 0, 255);
constexpr COLORREF kSurface = RGB(192, 192, 192);
constexpr COLORREF kFrame = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct Point {
  int x, y;
  COLORREF color;
};

// A canvas of kUntouched pixels with a control's draw-item data for a part of it at its top left.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(HDC{});
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    // The bitmap that the context held before is kept so that the destructor can put it back.
    previous_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(kUntouched);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  // The order matters: GDI does not delete a bitmap properly while it is selected into a context,
  // so the old one goes back in first, then the bitmap and the context are released.
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would hold the same handles, and both destructors would release them.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The size is the control's, not the canvas's. A smaller item leaves a margin at the right and
  // bottom, where tests can check that nothing is drawn outside the rectangle.
  DRAWITEMSTRUCT Item(int width, int height, UINT state = 0) const {
    DRAWITEMSTRUCT item;
    // The same id as the fixture's control has.
    item.CtlID = 700;
    item.itemState = state;
    item.hDC = dc_;
    item.rcItem = {0, 0, width, height};
    return item;
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x)
        pixels.push_back(At(x, y));
    }
    return pixels;
  }
  // Whether any pixel of the box has the colour.
  bool Has(RECT box, COLORREF color) const {
    // Right and bottom are exclusive, as in Win32 rectangles: {5, 6, 20, 7} is row 6 from x = 5 to
    // 19. A box with no width or height gives false.
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        if (At(x, y) == color) return true;
      }
    }
    return false;
  }
  HDC dc() const { return dc_; }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

class OwnerDrawControlTest : public vistrel_test::HeadlessScreenTest {
 protected:
  // The drawing resources are created last, after the program's resources are registered and the
  // configuration state is reset, because ConfigState's pen and logo handles are tied to their
  // lifetime.
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    vistrel::RegisterProgramResources();
    vistrel::ResetConfigState();
    resources.emplace();
  }
  void TearDown() override {
    // Released before the count is read, so that a mistake in the release itself is counted too.
    // The canvases are already gone, since they are local to the test bodies. Resetting an
    // optional that a test has already emptied does nothing.
    resources.reset();
    EXPECT_EQ(HandleTable::Get().MisuseCount(), 0u);
    HeadlessScreenTest::TearDown();
  }
  // EXPECT rather than ASSERT lets one run report every wrong pixel with its position.
  void ExpectPoints(const Canvas& canvas, const std::vector<Point>& points) {
    for (const Point& p : points) {
      EXPECT_EQ(canvas.At(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
    }
  }
  // Measures with the font that the canvas's context holds at the time of the call.
  int TextWidth(const Canvas& canvas, const std::string& text) {
    SIZE size;
    GetTextExtentPoint(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

  // Optional so that SetUp decides when the resources come to life and a test can end them early.
  std::optional<DrawingResources> resources;
  // Must stay above control, which is constructed from it: members are initialised in the order of
  // declaration.
  framework::Dialog host{nullptr, "ConfigDialog"};
  OwnerDrawControl control{host, 700};
};

TEST_F(OwnerDrawControlTest, APanelIsGreyToTheEdgesOfItsRectangle) {
  Canvas canvas(30, 20);
  // The rectangle is 25 x 15, so (24, 14) is its last pixel, and column 25 and row 15 lie just
  // outside.
  control.DrawPanel(canvas.Item(25, 15));
  ExpectPoints(canvas, {{0, 0, kSurface},
                        {24, 14, kSurface},
                        {12, 7, kSurface},
                        {25, 0, kUntouched},
                        {0, 15, kUntouched},
                        {29, 19, kUntouched}});
}

TEST_F(OwnerDrawControlTest, AFrameIsAnEtchedOutlineFromSixPixelsDown) {
  // A 40 x 30 frame: grey outline from (0, 6) to (38, 28), white one from (1, 7) to (39, 29).
  Canvas canvas(44, 34);
  // With an empty caption the top line has no gap, hence grey at (20, 6). The outlines cross at
  // (38, 7), on the grey right side and the white top line; white is expected there, so the white
  // outline has to lie over the grey one.
  control.DrawGroupFrame(canvas.Item(40, 30), "");
  ExpectPoints(
      canvas,
      {
          {0, 0, kSurface},     {20, 5, kSurface},    {39, 6, kSurface},  {0, 6, kFrame},
          {20, 6, kFrame},      {38, 6, kFrame},      {0, 7, kFrame},     {0, 28, kFrame},
          {20, 28, kFrame},     {38, 20, kFrame},     {38, 28, kFrame},   {1, 7, kWhite},
          {20, 7, kWhite},      {38, 7, kWhite},      {39, 7, kWhite},    {1, 20, kWhite},
          {39, 20, kWhite},     {1, 29, kWhite},      {20, 29, kWhite},   {39, 29, kWhite},
          {0, 29, kSurface},    {2, 8, kSurface},     {20, 20, kSurface}, {37, 27, kSurface},
          {40, 10, kUntouched}, {10, 30, kUntouched},
      });
}

TEST_F(OwnerDrawControlTest, AFramesCaptionSitsOnItsOwnGreyCellAcrossTheTopLine) {
  struct Case {
    std::string caption;
    int width;
    bool movementHeading;
  };
  const Case cases[] = {
      {"Seconds on screen:", 200, false},
      {"Effects:", 260, true},
      {"Effects:", 120, false},  // too narrow: the second heading is cut off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + " in " + std::to_string(c.width));
    Canvas canvas(c.width + 4, 50);
    control.DrawGroupFrame(canvas.Item(c.width, 40), c.caption);
    // Captions start at x = 5, so this is the first column after the text.
    int captionEnd = 5 + TextWidth(canvas, c.caption);
    EXPECT_FALSE(canvas.Has({5, 6, captionEnd, 7}, kFrame)) << "the caption covers the line";
    EXPECT_TRUE(canvas.Has({5, 0, captionEnd, 12}, kBlack)) << "the caption is written";
    EXPECT_TRUE(canvas.Has({0, 6, 5, 7}, kFrame)) << "the line runs up to the caption";
    // The box stops at 150, short of the second heading at 160. One grey pixel is enough, so the
    // 120 wide frame passes on the part of the line that it has.
    EXPECT_TRUE(canvas.Has({captionEnd, 6, 150, 7}, kFrame)) << "and goes on after it";
    int headingEnd = 160 + TextWidth(canvas, "Movement:");
    // The heading is expected only beside "Effects:" in the wide frame. At width 120 the box would
    // run from 160 to 120, which is empty and so gives false.
    EXPECT_EQ(canvas.Has({160, 0, std::min(headingEnd, c.width), 12}, kBlack), c.movementHeading);
    EXPECT_FALSE(canvas.Has({c.width, 0, c.width + 4, 50}, kBlack)) << "nothing beyond the control";
  }
}

TEST_F(OwnerDrawControlTest, ACheckBoxIsARaisedBoxWithItsLabel) {
  Canvas canvas(100, 16);
  // The box takes up columns and rows 0 to 11: white on the left and top, grey on the right and
  // bottom, with grey at the two corners where they meet, (11, 0) and (0, 11). The label starts at
  // x = 17, so columns 12 to 16 are plain surface.
  control.DrawCheckBox(canvas.Item(90, 12), "Flip", false);
  ExpectPoints(canvas, {
                           {0, 0, kWhite},
                           {0, 10, kWhite},
                           {10, 0, kWhite},
                           {5, 0, kWhite},
                           {0, 5, kWhite},
                           {0, 11, kFrame},
                           {11, 0, kFrame},
                           {11, 11, kFrame},
                           {5, 11, kFrame},
                           {11, 5, kFrame},
                           {1, 1, kSurface},
                           {10, 10, kSurface},
                           {5, 5, kSurface},
                           {12, 5, kSurface},
                           {16, 11, kSurface},
                           {89, 11, kSurface},
                           {90, 5, kUntouched},
                       });
  EXPECT_TRUE(canvas.Has({17, 0, 17 + TextWidth(canvas, "Flip"), 12}, kBlack)) << "the label";
  EXPECT_FALSE(canvas.Has({1, 1, 11, 11}, kBlack)) << "no tick";
}

TEST_F(OwnerDrawControlTest, ATickedBoxShowsExactlyTheTick) {
  // Columns 2 and 3 form the short thick stroke at the left. From x = 4 the long stroke is two
  // adjacent diagonals, x + y = 11 and x + y = 12, rising to (9, 2) and (9, 3).
  const std::set<std::pair<int, int>> tick = {
      {2, 6}, {2, 7}, {2, 8}, {2, 9}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {3, 9}, {4, 8}, {5, 7},
      {6, 6}, {7, 5}, {8, 4}, {9, 3}, {9, 2}, {8, 3}, {7, 4}, {6, 5}, {5, 6}, {4, 7},
  };
  Canvas canvas(40, 12);
  control.DrawCheckBox(canvas.Item(40, 12), "", true);
  // Checks all 100 pixels inside the border, so a stray black pixel fails as surely as a missing
  // one.
  for (int y = 1; y <= 10; ++y) {
    for (int x = 1; x <= 10; ++x) {
      EXPECT_EQ(canvas.At(x, y), tick.contains({x, y}) ? kBlack : kSurface) << x << ", " << y;
    }
  }
}

TEST_F(OwnerDrawControlTest, AHeldBoxIsADoubleBlackBoxAndNothingElse) {
  Canvas canvas(60, 12);
  // A label and a tick are asked for, yet neither may appear: (3, 9) belongs to the tick but stays
  // grey, and from column 12 on even the background is not painted.
  control.DrawCheckBox(canvas.Item(60, 12, ODS_SELECTED), "Flip", true);
  ExpectPoints(canvas, {
                           {0, 0, kBlack},
                           {11, 0, kBlack},
                           {0, 11, kBlack},
                           {11, 11, kBlack},
                           {1, 1, kBlack},
                           {10, 10, kBlack},
                           {10, 1, kBlack},
                           {5, 1, kBlack},
                           {2, 2, kSurface},
                           {9, 9, kSurface},
                           {3, 9, kSurface},
                           {12, 5, kUntouched},
                           {20, 5, kUntouched},
                           {59, 11, kUntouched},
                       });
}

TEST_F(OwnerDrawControlTest, FocusAndDisabledStatesDrawAsTheNormalOne) {
  // ODS_SELECTED is not in the list because it does change the drawing, as the test before this
  // one shows.
  for (UINT state : {ODS_FOCUS, ODS_DISABLED, ODS_FOCUS | ODS_CHECKED}) {
    Canvas plain(80, 30), other(80, 30);
    control.DrawCheckBox(plain.Item(80, 12), "Wipe Out", true);
    control.DrawCheckBox(other.Item(80, 12, state), "Wipe Out", true);
    control.DrawGroupFrame(plain.Item(80, 30), "Effects:");
    control.DrawGroupFrame(other.Item(80, 30, state), "Effects:");
    EXPECT_EQ(plain.All(), other.All()) << state;
  }
}

TEST_F(OwnerDrawControlTest, TheBannerShowsTheLogoAtTheTopLeftOnGrey) {
  HBITMAP logo = ConfigState().LogoBitmap;
  ASSERT_TRUE(logo);
  BITMAP info;
  ASSERT_TRUE(GetObject(logo, sizeof info, &info));
  // The sampling loops and the points just outside the logo below rely on this size.
  EXPECT_EQ(info.bmWidth, 335);
  EXPECT_EQ(info.bmHeight, 40);
  HDC logoDC = CreateCompatibleDC(HDC{});
  HGDIOBJ previous = SelectObject(logoDC, logo);
  std::vector<Point> logoPoints;
  // Samples every seventh column and every third row, 48 x 14 = 672 points, which is enough to
  // notice a shifted or wrong picture.
  for (int y = 0; y < 40; y += 3) {
    for (int x = 0; x < 335; x += 7)
      logoPoints.push_back({x, y, GetPixel(logoDC, x, y)});
  }
  // The logo has to leave this context before the banner is drawn, because GDI allows a bitmap in
  // only one memory context at a time.
  SelectObject(logoDC, previous);
  DeleteDC(logoDC);

  // A control's device context ends where the control does: a small band is its own canvas.
  struct Case {
    int width, height, margin;
  };
  // The first band is smaller than the 335 x 40 logo and crops it; the second is larger and leaves
  // grey around it.
  for (Case c : {Case{150, 30, 0}, Case{400, 60, 10}}) {
    SCOPED_TRACE(c.width);
    // Counted before the canvas exists, so the canvas's own context accounts for the one extra
    // expected below.
    std::size_t dcs = HandleTable::Get().LiveCount(HandleKind::DeviceContext);
    Canvas canvas(c.width + c.margin, c.height + c.margin);
    control.DrawBanner(canvas.Item(c.width, c.height));
    for (const Point& p : logoPoints) {
      // Logo points that fall outside a small band are cut off and have no pixel to compare.
      if (p.x >= c.width || p.y >= c.height) continue;
      EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.x << ", " << p.y;
    }
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::DeviceContext), dcs + 1)
        << "only the canvas's own: the banner's memory context is gone";
    if (c.margin == 0) continue;
    // Column 335 and row 40 are the first ones past the logo, and exist only in the larger band.
    ExpectPoints(canvas, {{335, 0, kSurface},
                          {c.width - 1, c.height - 1, kSurface},
                          {0, 40, kSurface},
                          {c.width + 2, 5, kUntouched},
                          {5, c.height + 2, kUntouched}});
  }
}

TEST_F(OwnerDrawControlTest, TheDrawingResourcesLiveAsLongAsTheirHolder) {
  EXPECT_TRUE(ConfigState().framePen);
  // Counted while the holder is alive. Its release must bring each count down by exactly one and
  // also clear the handles in ConfigState, so that no later drawing can pick up a deleted object.
  std::size_t pens = HandleTable::Get().LiveCount(HandleKind::Pen);
  std::size_t bitmaps = HandleTable::Get().LiveCount(HandleKind::Bitmap);
  resources.reset();
  EXPECT_FALSE(ConfigState().framePen);
  EXPECT_FALSE(ConfigState().LogoBitmap);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Pen), pens - 1);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Bitmap), bitmaps - 1);
}

}  // namespace
