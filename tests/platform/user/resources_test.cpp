// Resources: the text art of cursors and icons, loading them, drawing icons, the class cursor.
#include <gtest/gtest.h>

#include "platform/user/host_input.h"
#include "platform/user/resources.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "resources/program_resources.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

// Reads text art into pixels, an opaque mask and a hot spot, then loads the program's own cursors
// and icons by name and checks what they show on the screen. The art starts with a line of width,
// height and hot spot, followed by colour lines, a line with a dash and then one character for
// each pixel, a dot being transparent. The fixture starts a small screen and registers the
// program's resources before each of its tests, since loading by name depends on that
// registration.
TEST(ArtImageTest, ParsesPixelsTransparencyAndHotSpot) {
  auto art = platform::ParseArtImage("3 2 1 0\nR FF0000\nG 00FF00\n-\nR.G\n.R.\n");
  ASSERT_TRUE(art) << art.error();
  EXPECT_EQ(art->pixels.width, 3);
  EXPECT_EQ(art->hotSpot, (POINT{1, 0}));
  EXPECT_EQ(art->pixels.Row(0)[0], 0xFF0000u);
  EXPECT_EQ(art->pixels.Row(0)[2], 0x00FF00u);
  EXPECT_EQ(art->opaque, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(ArtImageTest, RefusesBrokenArtWithTheLine) {
  const char* bad[] = {
      "",                           // nothing
      "3 x 0 0\n-\n...\n",          // header
      "1 1 0 0\nR F00\n-\nR\n",     // colour
      "1 1 0 0\nR FF0000\nR\n",     // no separator
      "2 1 0 0\nR FF0000\n-\nR\n",  // short row
      "1 2 0 0\nR FF0000\n-\nR\n",  // missing row
      "1 1 0 0\n-\nQ\n",            // unknown character
  };
  for (const char* text : bad) {
    auto art = platform::ParseArtImage(text);
    EXPECT_FALSE(art) << text;
    // Refused art has an error to read and accepted art has none, so the text is looked at only
    // after this check.
    if (!art) {
      EXPECT_NE(art.error().find("line"), std::string::npos);
    }
  }
}

class ResourcesTest : public vistrel_test::HeadlessScreenTest {
 protected:
  void SetUp() override {
    vistrel_test::StartHeadlessScreen("", {100, 80, 32});
    vistrel::RegisterProgramResources();
  }
};

TEST_F(ResourcesTest, TheProgramsImagesLoadAndAreShared) {
  HCURSOR cursor = LoadCursor(0, "cursor_1");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(LoadCursor(0, "CURSOR_1"), cursor) << "names match without regard to case";
  EXPECT_TRUE(LoadIcon(0, "A"));
  EXPECT_TRUE(LoadIcon(0, "EXCLAIM"));
  EXPECT_TRUE(LoadCursor(0, IDC_ARROW));
  EXPECT_FALSE(LoadCursor(0, "no such cursor"));
  EXPECT_FALSE(LoadIcon(0, "cursor_1")) << "a cursor is not an icon";
}

TEST_F(ResourcesTest, IconsDrawTheirOpaquePixelsOnly) {
  HDC screen = GetDC(HWND{});
  // Taken before the icon is drawn, to compare with its transparent corner.
  COLORREF desktop = GetPixel(screen, 0, 0);
  ASSERT_TRUE(DrawIcon(screen, 10, 10, LoadIcon(0, "EXCLAIM")));
  EXPECT_EQ(GetPixel(screen, 10, 10), desktop) << "the icon's corner is transparent";
  // The icon starts at 10,10, so this is its own pixel 10,25.
  EXPECT_EQ(GetPixel(screen, 20, 35), RGB(255, 255, 0)) << "inside the triangle";
  EXPECT_EQ(GetPixel(screen, 25, 30), RGB(0, 0, 0)) << "the exclamation mark";
  ReleaseDC(HWND{}, screen);
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ResourcesTest, TheClassCursorIsShownOverTheClientArea) {
  WNDCLASS c;
  c.lpfnWndProc = PlainProc;
  c.lpszClassName = "WithCursor";
  c.hCursor = LoadCursor(0, "cursor_1");
  RegisterClass(&c);
  HWND w = CreateWindowEx(0, "WithCursor", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, HWND{}, 0, 0,
                          nullptr);
  // Starts from another cursor, so that the empty image below has to come from the move over the
  // window.
  SetCursor(LoadCursor(0, IDC_ARROW));
  platform::HostMouseMove(10, 10);
  const platform::CursorImage* image = platform::CurrentCursorImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(std::count(image->opaque.begin(), image->opaque.end(), true), 0)
      << "the saver's cursor shows nothing";
  platform::HostMouseMove(70, 70);  // over the desktop: the cursor stays as it was
  // A hidden cursor gives no image at all, unlike the empty one above. ShowCursor counts its
  // calls, so the TRUE below balances this one.
  ShowCursor(FALSE);
  EXPECT_EQ(platform::CurrentCursorImage(), nullptr);
  ShowCursor(TRUE);
  DestroyWindow(w);
}

}  // namespace
