// The X11 backend on the X display: a window shows its pixels where the window system puts it,
// a changed part, a move and hiding follow, and mouse and keys come back as messages.
#include "platform/backend/x11/x11_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/handles.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"
#include "tests/e2e/x_display.h"
#include "tests/platform/host/fresh_platform.h"
#include "tests/saver/program_run.h"

namespace {

using namespace win;
using namespace vistrel::testing;

constexpr char kTitle[] = "Vistrel backend probe";
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;
const std::string kScreenshot = VISTREL_BINARY_DIR "/e2e-backend.png";

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    Log().push_back({message == WM_SYSKEYDOWN ? WM_KEYDOWN : message, wParam, lParam});
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

struct Spot {
  int x, y;
  std::uint32_t colour;
  enum class Want { Colour, AnotherColour } want = Want::Colour;
};

class X11BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) {
      GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
    }
    display.emplace();
    ASSERT_TRUE(display->Screen())
        << "the display " << std::getenv("DISPLAY") << " does not answer";
    vistrel_test::StartFresh();
    auto backend = platform::X11Backend::Open();
    ASSERT_TRUE(backend) << backend.error().why;
    platform::UseBackend(std::move(*backend));
    WNDCLASS c;
    c.lpfnWndProc = ProbeProc;
    c.lpszClassName = "Probe";
    c.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    c.hCursor = LoadCursor(0, IDC_ARROW);
    ASSERT_TRUE(RegisterClass(&c));
    c.lpszClassName = "GreenProbe";
    c.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
    ASSERT_TRUE(RegisterClass(&c));
    Log().clear();
  }
  void TearDown() override { vistrel_test::StartFresh(); }

  std::optional<DisplayTurn> display;

  HWND ShowProbe(int x, int y, int width, int height, const char* className = "Probe") {
    HWND hwnd =
        CreateWindowEx(0, className, kTitle, WS_POPUP, x, y, width, height, HWND{}, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
  }

  // Pumps messages until the X window stands at the geometry; where it stood instead.
  std::optional<Geometry> StandsAt(const Geometry& want) {
    std::optional<Geometry> seen;
    Poll(Pump, [&]() -> std::optional<bool> {
      seen = ShownWindow(kTitle);
      return seen == want ? std::optional(true) : std::nullopt;
    });
    return seen;
  }

  // Pumps messages until no X window of the probe's title is shown.
  bool Hidden() {
    return Poll(Pump,
                [&]() -> std::optional<bool> {
                  return ShownWindow(kTitle) ? std::nullopt : std::optional(true);
                })
        .has_value();
  }

  // Pumps messages until the screen shows the spots; the spots it did not show, described.
  std::string Shows(const std::vector<Spot>& spots) {
    std::string wrong;
    Poll(Pump, [&]() -> std::optional<bool> {
      wrong.clear();
      if (!TakeScreenshot(kScreenshot)) {
        wrong = "no screenshot";
        return std::nullopt;
      }
      for (const Spot& s : spots) {
        std::optional<std::uint32_t> c = PixelAt(kScreenshot, s.x, s.y);
        bool same = c == s.colour;
        if (c && same == (s.want == Spot::Want::Colour)) continue;
        char line[96];
        std::snprintf(line, sizeof line, "(%d, %d) is %06X, wanted %s%06X; ", s.x, s.y,
                      c.value_or(0), s.want == Spot::Want::Colour ? "" : "other than ", s.colour);
        wrong += line;
      }
      return wrong.empty() ? std::optional(true) : std::nullopt;
    });
    return wrong;
  }

  // Pumps messages until the probe has seen the messages.
  std::vector<Seen> Hears(std::size_t count) {
    Poll(Pump, [&]() -> std::optional<bool> {
      return Log().size() >= count ? std::optional(true) : std::nullopt;
    });
    return Log();
  }
};

TEST_F(X11BackendTest, AWindowShowsItsPixelsAndFollowsChangesMovesAndHiding) {
  HWND probe = ShowProbe(100, 80, 200, 150);
  Geometry at{100, 80, 200, 150};
  EXPECT_EQ(StandsAt(at), at);
  using enum Spot::Want;
  EXPECT_EQ(Shows({{100, 80, kRed},
                   {299, 229, kRed},
                   {99, 80, kRed, AnotherColour},
                   {300, 229, kRed, AnotherColour}}),
            "");

  HDC dc = GetDC(probe);
  RECT square{10, 10, 30, 30};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &square, green);
  ReleaseDC(probe, dc);
  EXPECT_EQ(Shows({{110, 90, kGreen}, {129, 109, kGreen}, {130, 110, kRed}, {105, 85, kRed}}), "")
      << "the changed square";

  MoveWindow(probe, 300, 200, 200, 150, TRUE);
  Geometry moved{300, 200, 200, 150};
  EXPECT_EQ(StandsAt(moved), moved);
  EXPECT_EQ(Shows({{300, 200, kRed}, {499, 349, kRed}, {150, 120, kRed, AnotherColour}}), "");

  ShowWindow(probe, SW_HIDE);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(Shows({{350, 250, kRed, AnotherColour}}), "");
  DestroyWindow(probe);
  DeleteObject(green);
}

// A window's first pixels are shown as soon as it is mapped, and what the program draws just after
// them follows at once: they do not make the next presentation wait a display refresh.
TEST_F(X11BackendTest, AWindowsFirstPixelsHoldBackNoPresentation) {
  HWND probe = ShowProbe(100, 80, 200, 150);
  auto shows = [&](std::uint32_t colour) {
    return [&, colour]() -> std::optional<bool> {
      return display->PixelAt(150, 100) == colour ? std::optional(true) : std::nullopt;
    };
  };
  ASSERT_TRUE(Poll(Pump, shows(kRed)));
  HDC dc = GetDC(probe);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT all{0, 0, 200, 150};
  FillRect(dc, &all, green);
  ReleaseDC(probe, dc);
  // One pump presents it; nothing after it would.
  Pump();
  EXPECT_TRUE(Poll([] {}, shows(kGreen)));
  DeleteObject(green);
}

// A bitmap copied to a window again and again, as a picture that moves while it is held: the host
// may show the latest copy straight from the bitmap. The window shows every copy where it lies,
// and a change of the bitmap after it was shown goes only where it is copied next.
TEST_F(X11BackendTest, ABitmapCopiedAgainAndAgainShowsEveryCopyAndThenItsChange) {
  HWND probe = ShowProbe(100, 80, 200, 150);
  auto shows = [&](int x, int y, std::uint32_t colour) {
    return Poll(Pump,
                [&]() -> std::optional<bool> {
                  return display->PixelAt(x, y) == colour ? std::optional(true) : std::nullopt;
                })
        .has_value();
  };
  ASSERT_TRUE(shows(150, 100, kRed));
  HDC window = GetDC(probe);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, 20, 20);
  HGDIOBJ before = SelectObject(memory, bitmap);
  RECT all{0, 0, 20, 20};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(memory, &all, green);
  for (int x = 10; x <= 30; x += 4) {
    BitBlt(window, x, 10, 20, 20, memory, 0, 0, SRCCOPY);
    ASSERT_TRUE(shows(100 + x + 19, 100, kGreen)) << "the copy at " << x;
  }
  EXPECT_EQ(display->PixelAt(110, 100), kGreen) << "the first copy's strip";
  EXPECT_EQ(display->PixelAt(149, 100), kGreen);
  EXPECT_EQ(display->PixelAt(150, 100), kRed);
  // What was drawn besides since the last presentation comes with the copy.
  RECT beside{150, 0, 160, 5};
  FillRect(window, &beside, green);
  FillRect(memory, &all, blue);
  BitBlt(window, 100, 10, 20, 20, memory, 0, 0, SRCCOPY);
  EXPECT_TRUE(shows(205, 100, 0x0000FF)) << "the changed bitmap where it is copied next";
  EXPECT_EQ(display->PixelAt(255, 82), kGreen) << "drawn beside the copy";
  EXPECT_EQ(display->PixelAt(149, 100), kGreen) << "the copies before the change";
  SelectObject(memory, before);
  DeleteDC(memory);
  DeleteObject(bitmap);
  DeleteObject(green);
  DeleteObject(blue);
  ReleaseDC(probe, window);
}

TEST_F(X11BackendTest, OverlappingWindowsStackAsTheWindowSystemSays) {
  HWND red = ShowProbe(100, 80, 200, 150);
  HWND green = ShowProbe(200, 150, 200, 150, "GreenProbe");
  const Spot overlap{250, 200, kGreen};
  EXPECT_EQ(Shows({{150, 100, kRed}, overlap, {350, 250, kGreen}}), "") << "the newer in front";
  constexpr UINT kStay = SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(red, HWND_TOP, 0, 0, 0, 0, kStay);
  EXPECT_EQ(Shows({{250, 200, kRed}, {350, 250, kGreen}}), "") << "brought to the top";
  SetWindowPos(green, HWND_TOPMOST, 0, 0, 0, 0, kStay);
  EXPECT_EQ(Shows({overlap}), "") << "made topmost";
  SetWindowPos(red, HWND_TOP, 0, 0, 0, 0, kStay);
  EXPECT_EQ(Shows({overlap}), "") << "the top of the others stays below a topmost window";
}

TEST_F(X11BackendTest, MouseAndKeysComeBackAsMessages) {
  ShowProbe(100, 80, 200, 150);
  Geometry at{100, 80, 200, 150};
  ASSERT_EQ(StandsAt(at), at);
  // The keyboard comes to the window that the window system made active once the host has
  // mapped it, which the program hears of as it pumps.
  ASSERT_TRUE(Output("xdotool mousemove 130 100 click 1"));
  ASSERT_TRUE(Poll(Pump, [] { return HasKeyboard(kTitle); }));
  ASSERT_TRUE(SendKeys(kTitle, "key a F5 Escape"));
  std::vector<Seen> seen = Hears(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(30, 20)) << "client coordinates";
  const WPARAM keys[] = {'A', VK_F1 + 4, VK_ESCAPE};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i + 1].message, WM_KEYDOWN) << i;
    EXPECT_EQ(seen[i + 1].wParam, keys[i]) << i;
  }
}

// At scale 2 the program sees half the display, its windows take twice their size with each pixel
// doubled, and the pointer comes back in the program's coordinates.
// The monitors are RandR's, also those a user set apart on one output, as xscreensaver sees them;
// the program's coordinates start at the first one's top left corner.
TEST_F(X11BackendTest, TheMonitorsAreThoseRandrNames) {
  const Geometry host = *display->Screen();
  const int half = host.width / 2;
  // The monitors go again however the test ends.
  struct SetApart {
    ~SetApart() {
      Output("xrandr --delmonitor vistrel-left");
      Output("xrandr --delmonitor vistrel-right");
    }
  } setApart;
  const std::string size = std::to_string(half) + "/100x" + std::to_string(host.height) + "/75";
  ASSERT_TRUE(
      Output("xrandr --setmonitor vistrel-right " + size + "+" + std::to_string(half) + "+0 none"));
  ASSERT_TRUE(Output("xrandr --setmonitor vistrel-left " + size + "+0+0 screen"));
  vistrel_test::StartFresh();
  auto opened = platform::X11Backend::Open(1);
  ASSERT_TRUE(opened) << opened.error().why;
  const std::vector<platform::Monitor> monitors = (*opened)->Monitors();
  ASSERT_EQ(monitors.size(), 2u);
  // RandR lists them in the order they were made.
  EXPECT_EQ(monitors[0].rect, (RECT{0, 0, half, host.height}));
  EXPECT_EQ(monitors[1].rect, (RECT{-half, 0, 0, host.height}));
}

TEST_F(X11BackendTest, AtScaleTwoWindowsAreShownDoubledAndInputIsScaledBack) {
  vistrel_test::StartFresh();
  auto scaled = platform::X11Backend::Open(2);
  ASSERT_TRUE(scaled) << scaled.error().why;
  const Geometry host = *display->Screen();
  EXPECT_EQ((*scaled)->Scale(), 2);
  EXPECT_EQ(platform::PrimaryScreen((*scaled)->Monitors()).width, host.width / 2);
  platform::UseBackend(std::move(*scaled));
  WNDCLASS c;
  c.lpfnWndProc = ProbeProc;
  c.lpszClassName = "Probe";
  c.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
  ASSERT_TRUE(RegisterClass(&c));
  Log().clear();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), host.width / 2);

  HWND probe = ShowProbe(100, 80, 200, 150);
  Geometry at{200, 160, 400, 300};
  EXPECT_EQ(StandsAt(at), at);
  HDC dc = GetDC(probe);
  RECT square{10, 10, 30, 30};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &square, green);
  ReleaseDC(probe, dc);
  using enum Spot::Want;
  EXPECT_EQ(Shows({{200, 160, kRed},
                   {599, 459, kRed},
                   {600, 459, kRed, AnotherColour},
                   {220, 180, kGreen},
                   {259, 219, kGreen},
                   {260, 219, kRed},
                   {259, 220, kRed}}),
            "");

  ASSERT_TRUE(Output("xdotool mousemove 261 201 click 1"));
  std::vector<Seen> seen = Hears(1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(30, 20)) << "client coordinates at the program's scale";
  DestroyWindow(probe);
  DeleteObject(green);
}

TEST_F(X11BackendTest, AClickAfterAWindowWentUnderAHeldButtonIsNotLost) {
  HWND first = ShowProbe(100, 80, 200, 150);
  Geometry at{100, 80, 200, 150};
  ASSERT_EQ(StandsAt(at), at);
  ASSERT_TRUE(Output("xdotool mousemove 130 100 mousedown 1"));
  ASSERT_EQ(Hears(1).size(), 1u);
  // The window goes while the button is still down, as a dialog closed by a double click does.
  DestroyWindow(first);
  ASSERT_TRUE(Hidden());
  ASSERT_TRUE(Output("xdotool mouseup 1"));
  HWND second = ShowProbe(100, 80, 200, 150, "GreenProbe");
  ASSERT_EQ(StandsAt(at), at);
  Log().clear();
  ASSERT_TRUE(Output("xdotool mousemove 140 110 click 1"));
  std::vector<Seen> seen = Hears(1);
  ASSERT_EQ(seen.size(), 1u) << "the next click reaches the window";
  EXPECT_EQ(seen[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(40, 30));
  DestroyWindow(second);
}

// A window dragged by its caption ends where the pointer took it: when the pointer moves while
// the window follows, and when the whole way comes at once (the button goes up outside the window
// before the move has begun).
TEST_F(X11BackendTest, AWindowDraggedByItsCaptionEndsWhereThePointerTookIt) {
  HWND hwnd = CreateWindowEx(0, "Probe", kTitle, WS_POPUP | WS_CAPTION, 100, 80, 200, 150, HWND{},
                             0, 0, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  Geometry at{100, 80, 200, 150};
  ASSERT_EQ(StandsAt(at), at);
  struct Drag {
    POINT step;
    bool paced;
  };
  for (const Drag drag : {Drag{{5, 3}, true}, Drag{{-5, -3}, false}}) {
    constexpr int kSteps = 20;
    int x = at.x + 50, y = at.y + 8;  // on the caption
    std::vector<std::string> args = {"mousemove", std::to_string(x), std::to_string(y), "mousedown",
                                     "1"};
    for (int i = 0; i < kSteps; ++i) {
      x += drag.step.x;
      y += drag.step.y;
      if (drag.paced) args.insert(args.end(), {"sleep", "0.02"});
      args.insert(args.end(), {"mousemove", std::to_string(x), std::to_string(y)});
    }
    args.insert(args.end(), {"mouseup", "1"});
    at.x += kSteps * drag.step.x;
    at.y += kSteps * drag.step.y;
    const std::string how = drag.paced ? "step by step" : "at once";
    if (drag.paced) {
      // The window system pumps while the pointer goes.
      ChildProcess xdotool("/usr/bin/xdotool", args, {}, {});
      EXPECT_EQ(StandsAt(at), at) << how;
      EXPECT_EQ(xdotool.Wait(), 0);
    } else {
      std::string command = "xdotool";
      for (const std::string& arg : args)
        command += " " + arg;
      ASSERT_TRUE(Output(command));
    }
    EXPECT_EQ(StandsAt(at), at) << how;
  }
  DestroyWindow(hwnd);
}

TEST_F(X11BackendTest, TheCursorOverAWindowIsTheWindowSystemsOwn) {
  ShowProbe(100, 80, 200, 150);
  Geometry at{100, 80, 200, 150};
  ASSERT_EQ(StandsAt(at), at);
  ASSERT_TRUE(Output("xdotool mousemove 150 120"));
  // The standard arrow: 12 by 19 pixels, its hot spot at the tip, black edges around white.
  std::optional<CursorPicture> arrow = Poll(Pump, [&]() -> std::optional<CursorPicture> {
    std::optional<CursorPicture> c = display->Cursor();
    return c && c->width == 12 && c->height == 19 ? c : std::nullopt;
  });
  ASSERT_TRUE(arrow) << "the cursor is not the arrow";
  EXPECT_EQ(arrow->hotX, 0);
  EXPECT_EQ(arrow->hotY, 0);
  EXPECT_EQ(arrow->At(0, 0), 0xFF000000u) << "black";
  EXPECT_EQ(arrow->At(1, 2), 0xFFFFFFFFu) << "white";
  EXPECT_EQ(arrow->At(11, 0), 0u) << "transparent";

  ShowCursor(FALSE);
  std::optional<CursorPicture> hidden = Poll(Pump, [&]() -> std::optional<CursorPicture> {
    std::optional<CursorPicture> c = display->Cursor();
    bool clear = c && std::all_of(c->pixels.begin(), c->pixels.end(),
                                  [](std::uint32_t p) { return (p >> 24) == 0; });
    return clear ? c : std::nullopt;
  });
  EXPECT_TRUE(hidden) << "a hidden cursor is seen";
}

}  // namespace
