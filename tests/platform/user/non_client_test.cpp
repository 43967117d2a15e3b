// Frames and caption bars: their look at chosen pixels, redrawing on activation, title and size
// changes, moving a window by its caption, closing it from the keyboard and the system box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

// Creates popup windows of one registered class at a fixed place on a headless screen and checks
// their rectangles and the pixels the composed screen shows. Start resets the platform, gives the
// backend its input script and registers the class, so it has to run before Framed creates a
// window. RunUntil then runs the message loop while the scripted mouse and keyboard input arrives,
// and Pixel and Shows read the result in screen coordinates.
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kNavy = 0x000080, kGrey = 0xC0C0C0,
                        kDarkGrey = 0x808080;

class NonClientTest : public vistrel_test::HeadlessScreenTest {
 protected:
  // Tests with scripted input call Start again, which resets the window system a second time, so
  // they do it before creating their window.
  void SetUp() override { Start(""); }

  // A fresh platform whose headless backend plays the script. The mouse remembers a click
  // across tests for half a second, so the tests' clicks are seconds apart.
  void Start(const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(vistrel_test::StartHeadlessScreen(script));
    WNDCLASS c;
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = DefWindowProc;
    c.lpszClassName = "Framed";
    c.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_TRUE(RegisterClass(&c));
  }

  // The window covers x 100 to 299 and y 100 to 219, and the coordinates in the tests are worked
  // out from that. Pumping afterwards lets it paint before a pixel is read.
  static HWND Framed(DWORD style, DWORD exStyle, const char* title = "Title") {
    HWND w = CreateWindowEx(exStyle, "Framed", title, WS_POPUP | style, 100, 100, 200, 120, HWND{},
                            0, 0, nullptr);
    ShowWindow(w, SW_SHOW);
    Pump();
    return w;
  }

  // Runs the message loop until the virtual clock reaches the time.
  static void RunUntil(DWORD ms) {
    HWND clock = CreateWindowEx(0, "Framed", "", WS_POPUP, 0, 0, 1, 1, HWND{}, 0, 0, nullptr);
    // ms has to lie ahead of the virtual clock, since the unsigned difference would otherwise wrap
    // to a huge delay. After RunUntil(4015), RunUntil(4025) sets a timer of 10 ms.
    SetTimer(clock, 1, ms - GetTickCount(), nullptr);
    MSG m;
    while (true) {
      if (!PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
        platform::WaitForWork();
        continue;
      }
      if (m.message == WM_TIMER && m.hwnd == clock) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    DestroyWindow(clock);
  }

  // The cursor is left out, as the scripted mouse may rest over the pixel being read.
  static std::uint32_t Pixel(int x, int y) {
    return platform::ComposeScreen(platform::WithCursor::No).Row(y)[x];
  }

  // Whether some pixel of the colour lies in the rectangle.
  static bool Shows(const RECT& r, std::uint32_t color) {
    auto screen = platform::ComposeScreen(platform::WithCursor::No);
    for (LONG y = r.top; y < r.bottom; ++y) {
      for (LONG x = r.left; x < r.right; ++x) {
        if (screen.Row(y)[x] == color) return true;
      }
    }
    return false;
  }
};

constexpr DWORD kDialogCaption = WS_CAPTION | WS_SYSMENU;

TEST_F(NonClientTest, TheClientAreaLiesInsideTheFrameAndCaption) {
  struct Case {
    DWORD style;
    DWORD exStyle;
    RECT client;  // screen coordinates
  };
  // The dialog frame takes 4 on each side and the caption 20, so with both the client area begins
  // at x 104 and y 100 + 4 + 20 = 124 and ends before 296 and 216.
  const Case cases[] = {
      {WS_BORDER, 0, {101, 101, 299, 219}},
      {kDialogCaption, WS_EX_DLGMODALFRAME, {104, 124, 296, 216}},
      {WS_BORDER, WS_EX_DLGMODALFRAME, {104, 104, 296, 216}},
      {WS_CAPTION, 0, {101, 121, 299, 219}},
      {WS_THICKFRAME | WS_CAPTION, 0, {104, 124, 296, 216}},
  };
  for (const Case& c : cases) {
    HWND w = Framed(c.style, c.exStyle);
    RECT client;
    GetClientRect(w, &client);
    POINT origin{};
    ClientToScreen(w, &origin);
    OffsetRect(&client, origin.x, origin.y);
    EXPECT_EQ(client, c.client) << c.style;
    RECT adjusted = c.client;
    AdjustWindowRectEx(&adjusted, WS_POPUP | c.style, FALSE, c.exStyle);
    EXPECT_EQ(adjusted, (RECT{100, 100, 300, 220}));
    DestroyWindow(w);
  }
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
}

TEST_F(NonClientTest, ActiveAndInactiveDialogFramesAtChosenPixels) {
  HWND w = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  struct Point {
    int x, y;
    std::uint32_t active, inactive;
    const char* what;
  };
  // From the outside in: a black line at 100, the band at 101 and 102, the inner line at 103. The
  // bar fills rows 104 to 122, with its line at 123 just above the client area.
  const Point points[] = {
      {100, 100, kBlack, kBlack, "outer line"},
      {101, 150, kNavy, kWhite, "frame band"},
      {102, 102, kNavy, kWhite, "frame band corner"},
      {103, 150, kBlack, kBlack, "inner line"},
      {296, 150, kBlack, kBlack, "inner line on the right"},
      {298, 218, kNavy, kWhite, "frame band at the bottom right"},
      {130, 106, kNavy, kWhite, "caption bar"},
      {290, 122, kNavy, kWhite, "caption bar's last row"},
      {150, 123, kBlack, kBlack, "line under the caption"},
      {105, 105, kGrey, kGrey, "system-menu box"},
      {123, 110, kBlack, kBlack, "line right of the box"},
      {111, 112, kWhite, kWhite, "the box's bar"},
      {108, 111, kBlack, kBlack, "the bar's outline"},
      {118, 114, kDarkGrey, kDarkGrey, "the bar's shadow"},
      {150, 124, kWhite, kWhite, "client area"},
  };
  for (const Point& p : points)
    EXPECT_EQ(Pixel(p.x, p.y), p.active) << p.what;
  // Ends before row 123 and begins after column 123, since both hold black lines that would pass
  // for the black title in the inactive check.
  RECT title{124, 104, 296, 123};
  EXPECT_TRUE(Shows(title, kWhite)) << "white title on navy";

  // Lies clear of the first window, so showing it takes the activation without covering the chosen
  // points.
  HWND other = CreateWindowEx(0, "Framed", "", WS_POPUP, 400, 300, 50, 50, HWND{}, 0, 0, nullptr);
  ShowWindow(other, SW_SHOW);
  Pump();
  ASSERT_EQ(GetActiveWindow(), other);
  for (const Point& p : points)
    EXPECT_EQ(Pixel(p.x, p.y), p.inactive) << p.what << " (inactive)";
  EXPECT_TRUE(Shows(title, kBlack)) << "black title on white";

  SetActiveWindow(w);
  // No pump in between: activation redraws the caption at once.
  EXPECT_EQ(Pixel(130, 106), kNavy);
}

TEST_F(NonClientTest, TheTitleIsCentredAndFollowsItsChanges) {
  HWND w = Framed(WS_CAPTION, 0, "M");
  // A one-letter title sits in the middle of the bar.
  RECT left{101, 101, 190, 120}, middle{190, 101, 210, 120}, right{210, 101, 299, 120};
  // The window is active, so its bar is navy and white can only come from the title's letters.
  EXPECT_FALSE(Shows(left, kWhite));
  EXPECT_TRUE(Shows(middle, kWhite));
  EXPECT_FALSE(Shows(right, kWhite));
  SetWindowText(w, "A much longer title than before");
  EXPECT_TRUE(Shows(left, kWhite));
  EXPECT_TRUE(Shows(right, kWhite));
  SetWindowText(w, "");
  EXPECT_FALSE(Shows({101, 101, 299, 120}, kWhite));
}

TEST_F(NonClientTest, ThinBordersAndResizedFrames) {
  HWND w = Framed(WS_BORDER, 0);
  EXPECT_EQ(Pixel(100, 100), kBlack);
  EXPECT_EQ(Pixel(299, 219), kBlack);
  EXPECT_EQ(Pixel(101, 101), kWhite);
  HWND dialog = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  // The window now covers x 100 to 399 and y 100 to 299. Row 250 and column 380 lay outside it
  // before, so the pixels checked there show a newly drawn frame.
  MoveWindow(dialog, 100, 100, 300, 200, TRUE);
  Pump();
  EXPECT_EQ(Pixel(399, 250), kBlack) << "the frame follows the new right edge";
  EXPECT_EQ(Pixel(398, 250), kNavy);
  EXPECT_EQ(Pixel(396, 250), kBlack);
  EXPECT_EQ(Pixel(380, 110), kNavy) << "the caption bar is as wide as the window";
  DestroyWindow(w);
}

TEST_F(NonClientTest, DraggingTheCaptionMovesTheWindow) {
  Start(
      "at 1010 down left 200 110\n"
      "at 1020 move 230 140\n"
      "at 1030 move 250 160\n"
      "at 1040 up left 250 160\n");
  HWND w = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  RunUntil(1050);
  RECT r;
  GetWindowRect(w, &r);
  // Grabbed at 200,110 and let go at 250,160, the window moves by 50 each way; the stop at 230,140
  // adds nothing.
  EXPECT_EQ(r, (RECT{150, 150, 350, 270}));
  EXPECT_EQ(GetCapture(), HWND{});
  EXPECT_EQ(Pixel(180, 156), kNavy) << "the caption is drawn at the new place";
  EXPECT_EQ(Pixel(110, 110), 0x008080u) << "the desktop shows where the window was";
}

TEST_F(NonClientTest, EscapePutsADraggedWindowBack) {
  Start(
      "at 2010 down left 200 110\n"
      "at 2020 move 300 200\n"
      "at 2030 key escape\n"
      "at 2040 up left 300 200\n");
  HWND w = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  RunUntil(2050);
  RECT r;
  GetWindowRect(w, &r);
  // Without the escape the window would stand 100 further right and 90 lower. The later release
  // must not move it either.
  EXPECT_EQ(r, (RECT{100, 100, 300, 220}));
}

TEST_F(NonClientTest, PressingAndReleasingAtOnceMovesNothing) {
  Start("at 3010 down left 200 110\nat 3010 up left 200 110\n");
  HWND w = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  RunUntil(3050);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{100, 100, 300, 220}));
}

TEST_F(NonClientTest, AltF4AndADoubleClickOnTheSystemBoxClose) {
  Start(
      "at 4010 key alt+f4\n"
      "at 4020 down left 110 110\nat 4020 up left 110 110\n"
      "at 4030 down left 110 110\nat 4030 up left 110 110\n");
  HWND first = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  // Stops before the first click at 4020, so the second window is there to receive it.
  RunUntil(4015);
  EXPECT_FALSE(IsWindow(first));
  HWND second = Framed(kDialogCaption, WS_EX_DLGMODALFRAME);
  RunUntil(4025);
  EXPECT_TRUE(IsWindow(second)) << "one click on the box does not close";
  // The second click comes 10 ms after the first at the same point, which makes it a double click.
  RunUntil(4035);
  EXPECT_FALSE(IsWindow(second));
}

}  // namespace
