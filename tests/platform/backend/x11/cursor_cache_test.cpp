// The cursor cache on the X display that DISPLAY names: what the server shows over a window with
// the cache's cursor defined on it.
#include "platform/backend/x11/internal/cursor_cache.h"

#include <gtest/gtest.h>
// After the test library, whose names Xlib's macros (None) would take.
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/x_display.h"

namespace {

using platform::CursorImage;
using platform::x11::CursorCache;
using platform::x11::CursorColours;
using namespace vistrel::testing;

// The error code of the last request the server refused on the test's connection.
int gRefused = 0;
// Xlib's default error handler ends the process. This one keeps the error code and returns, so a
// test can provoke a refusal and read it. Xlib ignores the returned value.
int NoteRefusal(Display*, XErrorEvent* error) {
  gRefused = error->error_code;
  return 0;
}

// Each test gets its own connection and a mapped window with the pointer inside it, because the
// server shows the cursor of the window under the pointer.
class X11CursorCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from here with display_ still null, which is what TearDown tests before it
    // undoes anything.
    if (!HaveDisplay()) {
      GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
    }
    turn_.emplace();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "the display does not answer";
    // Installed only once the display is open, so TearDown puts the old handler back exactly when
    // this line has run.
    previousHandler_ = XSetErrorHandler(NoteRefusal);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window, so it stays at 0,0 with its 200 x
    // 200 pixels.
    attributes.override_redirect = True;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display_, window_);
    XWarpPointer(display_, None, window_, 0, 0, 0, 0, 100, 100);
    // Waits until the server has handled the requests above; without it they could still be
    // waiting in Xlib's buffer when the test starts.
    XSync(display_, False);
  }
  void TearDown() override {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    // Comes after the close, which syncs one last time and can still deliver errors to
    // NoteRefusal.
    XSetErrorHandler(previousHandler_);
  }

  // The error code the server answers defining the cursor on the window with; 0 when it takes it.
  int RefusalToDefine(unsigned long cursor) {
    // Requests are answered late, so the order matters: clear the old code, send the request, then
    // sync so that any refusal has reached NoteRefusal before the code is read.
    gRefused = 0;
    XDefineCursor(display_, window_, cursor);
    XSync(display_, False);
    return gRefused;
  }

  // What the server shows once it shows a cursor of that size, for the patience at most; the last
  // cursor it showed otherwise.
  std::optional<CursorPicture> ShownCursor(int width, int height) {
    std::optional<CursorPicture> last;
    Poll([&] { XSync(display_, False); },
         [&] {
           // Each picture is kept even when its size is wrong, so after a timeout the caller can
           // print what was there instead.
           last = turn_->Cursor();
           return last && last->width == width && last->height == height;
         });
    return last;
  }

  std::optional<DisplayTurn> turn_;
  Display* display_ = nullptr;
  Window window_ = 0;
  XErrorHandler previousHandler_ = nullptr;
};

// A cursor picture of width x height pixels, every pixel a colour and shown or not.
CursorImage Image(int width, int height, const std::vector<std::uint32_t>& colours,
                  const std::vector<bool>& shown, win::POINT hotSpot) {
  // The copy writes all rows through the pointer to row 0, so it relies on the rows lying one
  // after another and on at most width x height colours. The mask is taken as given, which lets a
  // test pass one that is too short.
  CursorImage image{win::Surface(width, height), shown, hotSpot};
  std::copy(colours.begin(), colours.end(), image.pixels.Row(0));
  return image;
}

// An image of its own for each number.
CursorImage Numbered(int n) {
  // The number becomes the colour of the first pixel, and the second is white: 1 gives 000001 and
  // FFFFFF, both shown.
  return Image(2, 1, {static_cast<std::uint32_t>(n), 0xFFFFFF}, {true, true}, {0, 0});
}

// Text for failure messages. The switch to hex comes after the size and hot spot, so those stay
// decimal: one clear pixel reads "1x1 hot 0,0 0".
std::string Pixels(const CursorPicture& picture) {
  std::ostringstream out;
  out << picture.width << "x" << picture.height << " hot " << picture.hotX << "," << picture.hotY
      << std::hex;
  for (std::uint32_t p : picture.pixels)
    out << " " << p;
  return out.str();
}

// The copy lies at another address than the arrow, so getting the same cursor for it shows that
// the cache compares contents and not pointers.
TEST_F(X11CursorCache, AnImageHasOneCursorAndNoImageOneThatShowsNothing) {
  CursorCache cache(display_, 1);
  const CursorImage arrow = Numbered(1), copy = Numbered(1), other = Numbered(2);
  const unsigned long cursor = cache.For(&arrow);
  EXPECT_NE(cursor, 0u);
  EXPECT_EQ(cache.For(&arrow), cursor);
  EXPECT_EQ(cache.For(&copy), cursor) << "an equal image is the same cursor";
  EXPECT_NE(cache.For(&other), cursor);
  const unsigned long none = cache.For(nullptr);
  EXPECT_NE(none, 0u);
  EXPECT_NE(none, cursor);
  EXPECT_EQ(cache.For(nullptr), none);
  // A non-zero number alone proves little; defining it on the window shows that the server knows
  // the cursor.
  EXPECT_EQ(RefusalToDefine(cursor), 0);
  EXPECT_EQ(RefusalToDefine(none), 0);
}

// The cache keeps 32 images, so the one numbered 32, the 33rd, pushes out number 0 and leaves
// number 1 in place.
TEST_F(X11CursorCache, TheThirtyThirdImageFreesTheFirst) {
  CursorCache cache(display_, 1);
  std::vector<CursorImage> images;
  std::vector<unsigned long> cursors;
  for (int n = 0; n < 33; ++n) {
    images.push_back(Numbered(n));
    // The vector may move its images as it grows, so an address given here need not hold later.
    // The lookup of images[1] below therefore depends on equal contents.
    cursors.push_back(cache.For(&images.back()));
  }
  EXPECT_EQ(RefusalToDefine(cursors[0]), BadCursor) << "the first cursor is still there";
  EXPECT_EQ(RefusalToDefine(cursors[1]), 0);
  EXPECT_EQ(RefusalToDefine(cursors[32]), 0);
  // Asked before image 0 is made again, since that may free another cursor.
  EXPECT_EQ(cache.For(&images[1]), cursors[1]);
  const unsigned long again = cache.For(&images[0]);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(RefusalToDefine(again), 0);
}

// One cursor passes from first to moved to assigned. It must stay valid through both moves and be
// freed when the last holder ends.
TEST_F(X11CursorCache, TheCacheGoneItsCursorsAreFreedAndAMovedOneKeepsThem) {
  const CursorImage arrow = Numbered(1), other = Numbered(2);
  unsigned long cursor = 0, replaced = 0;
  {
    CursorCache first(display_, 1);
    cursor = first.For(&arrow);
    CursorCache moved(std::move(first));
    EXPECT_EQ(moved.For(&arrow), cursor);
    EXPECT_EQ(RefusalToDefine(cursor), 0) << "the move freed the cursor";
    CursorCache assigned(display_, 1);
    // Gives the target a cursor of its own, so that the move assignment has something to free.
    replaced = assigned.For(&other);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.For(&arrow), cursor);
    EXPECT_EQ(RefusalToDefine(cursor), 0) << "the move freed the cursor";
    EXPECT_EQ(RefusalToDefine(replaced), BadCursor) << "the replaced cache's cursor stayed";
  }
  // Takes the cursor off the window first, since the server keeps a freed cursor's picture for as
  // long as a window uses it.
  XDefineCursor(display_, window_, None);
  EXPECT_EQ(RefusalToDefine(cursor), BadCursor) << "the cursor outlived its cache";
}

TEST_F(X11CursorCache, TheShownCursorIsTheImageMagnifiedWithItsHotSpot) {
  constexpr std::uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kBlue = 0x0000FF, kGreen = 0x00FF00,
                          kWhite = 0xFFFFFF, kBlack = 0x000000;
  // 3 x 2 pixels, the last one not shown.
  const CursorImage image = Image(3, 2, {kRed, kYellow, kBlue, kGreen, kBlack, kWhite},
                                  {true, true, true, true, true, false}, {1, 1});
  // The image as each kind of cursor shows it, row by row.
  const std::vector<std::uint32_t> colour = {kRed, kYellow, kBlue, kGreen, kBlack, kWhite};
  // With two colours, yellow and green count as light and become white, while red and blue count
  // as dark and become black.
  const std::vector<std::uint32_t> blackAndWhite = {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite};
  struct Case {
    int scale;
    CursorColours colours;
    const std::vector<std::uint32_t>* expected;
  };
  // The sizes waited for are 3x2, 9x6 and 6x4. They all differ, so a cursor left from an earlier
  // case cannot end the wait.
  const Case cases[] = {
      {1, CursorColours::AsTheServerCan, &colour},
      {3, CursorColours::AsTheServerCan, &colour},
      {2, CursorColours::BlackAndWhite, &blackAndWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", "
                                    << (c.expected == &colour ? "colour" : "black and white"));
    CursorCache cache(display_, c.scale, c.colours);
    const unsigned long cursor = cache.For(&image);
    // This also puts the cursor on the window, which ShownCursor below depends on.
    ASSERT_EQ(RefusalToDefine(cursor), 0);
    std::optional<CursorPicture> shown = ShownCursor(3 * c.scale, 2 * c.scale);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 3 * c.scale) << Pixels(*shown);
    ASSERT_EQ(shown->height, 2 * c.scale) << Pixels(*shown);
    // The hot spot 1,1 moves to the top left pixel of its magnified block: 3,3 at scale 3.
    EXPECT_EQ(shown->hotX, c.scale);
    EXPECT_EQ(shown->hotY, c.scale);
    for (int y = 0; y < shown->height; ++y) {
      for (int x = 0; x < shown->width; ++x) {
        // Maps a shown pixel back to its image pixel. At scale 3, pixel 7,4 comes from column 2 of
        // row 1, index 5, the one not shown.
        const std::size_t from = static_cast<std::size_t>(y / c.scale) * 3 + x / c.scale;
        // A shown pixel has full alpha, so red is 0xFFFF0000. A hidden one is 0 altogether, even
        // though its colour in the image is white.
        const std::uint32_t expected = image.opaque[from] ? 0xFF000000u | (*c.expected)[from] : 0;
        EXPECT_EQ(shown->At(x, y), expected) << x << "," << y << ": " << Pixels(*shown);
      }
    }
    XDefineCursor(display_, window_, None);
  }
}

// The empty cursor is one clear pixel and is not magnified: it stays 1x1 at scale 2.
TEST_F(X11CursorCache, NoImageShowsNothing) {
  CursorCache cache(display_, 2);
  ASSERT_EQ(RefusalToDefine(cache.For(nullptr)), 0);
  std::optional<CursorPicture> shown = ShownCursor(1, 1);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->width, 1) << Pixels(*shown);
  ASSERT_EQ(shown->height, 1) << Pixels(*shown);
  EXPECT_EQ(shown->At(0, 0), 0u);
}

TEST_F(X11CursorCache, AnImageWithoutPixelsOrAFittingMaskHasNoCursor) {
  CursorCache cache(display_, 1);
  const CursorImage cases[] = {
      Image(0, 0, {}, {}, {0, 0}),
      Image(2, 1, {0xFFFFFF, 0}, {true}, {0, 0}),
  };
  for (const CursorImage& image : cases) {
    ::testing::internal::CaptureStderr();
    // Both calls run under one capture and the text is compared whole, so the second call must
    // return 0 without repeating the message.
    EXPECT_EQ(cache.For(&image), 0u);
    EXPECT_EQ(cache.For(&image), 0u) << "tried again";
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "vistrel: cannot make a cursor: the image has no pixels, or its mask does not fit "
              "them\n");
  }
}

}  // namespace
