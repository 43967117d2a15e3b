/*
 * Checks how a list of visible windows, front first, becomes an ordered list of actions on host
 * windows. The follower remembers the state it last asked for, and Follow returns only what
 * differs from it, so the steps of a case build on each other. Describe turns the actions into
 * text, which lets the tables state both their content and their order. The last test first passes
 * the list through OnHostMonitors, which settles whether a window stays fullscreen.
 */
#include "platform/backend/x11/internal/window_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::SceneWindow;
using platform::x11::WindowAction;
using platform::x11::WindowFollower;

win::HWND H(std::uint32_t raw) {
  return win::HWND(raw);
}

// Rectangles are left, top, right, bottom, with the last two just outside: this one is 100x50 at
// 10,20. kResized has the same corner but another size.
const win::RECT kSmall{10, 20, 110, 70};
const win::RECT kMoved{30, 40, 130, 90};
const win::RECT kResized{10, 20, 210, 170};
const win::RECT kMovedAndResized{0, 0, 50, 60};
// One pixel past a 640x480 screen on each side, hence the 642x482 in the expected texts.
const win::RECT kOverTheScreen{-1, -1, 641, 481};
const win::RECT kTheScreen{0, 0, 640, 480};

SceneWindow Plain(std::uint32_t raw, win::RECT rect = kSmall) {
  SceneWindow w;
  w.hwnd = H(raw);
  w.rect = rect;
  return w;
}
SceneWindow Topmost(std::uint32_t raw) {
  SceneWindow w = Plain(raw);
  w.topmost = true;
  return w;
}
// The flag is set by hand and not worked out from the rectangle, so a test can combine it with any
// rectangle.
SceneWindow Covering(std::uint32_t raw, win::RECT rect = kOverTheScreen) {
  SceneWindow w = Plain(raw, rect);
  w.coversScreen = true;
  return w;
}

// Writes only the fields that count for the kind of action, so a Move with an unexpected size in
// its placement still reads as a plain move.
std::string Describe(const WindowAction& a) {
  // Indexed by the value of the kind, so the names must stand in the order in which
  // WindowAction::Kind declares them. A kind added there needs its name here at the same place.
  static const char* const kNames[] = {"Create", "Destroy",    "Show",    "Hide", "Move",
                                       "Resize", "Fullscreen", "Topmost", "Raise"};
  std::string out =
      kNames[static_cast<int>(a.kind)] + std::string(" ") + std::to_string(a.hwnd.raw);
  const win::RECT& r = a.placement.rect;
  std::string at = " " + std::to_string(r.left) + "," + std::to_string(r.top);
  std::string size =
      " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
  switch (a.kind) {
    case WindowAction::Kind::Create:
      out += at + size;
      if (a.placement.coversScreen) out += " fullscreen";
      if (a.placement.topmost) out += " topmost";
      break;
    case WindowAction::Kind::Move:
      out += at;
      break;
    case WindowAction::Kind::Resize:
      out += size;
      break;
    case WindowAction::Kind::Fullscreen:
      out += a.placement.coversScreen ? " on" : " off";
      break;
    case WindowAction::Kind::Topmost:
      out += a.placement.topmost ? " on" : " off";
      break;
    default:
      break;
  }
  return out;
}

struct Step {
  std::vector<SceneWindow> visible;  // front first
  std::vector<std::string> expected;
  // A window that is neither visible nor listed here is merely hidden. The list holds for its own
  // step only, so a later step has to name the window again.
  std::vector<std::uint32_t> gone = {};  // windows that no longer exist
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(WindowFollower, SceneWindowsFollowTheVisibleWindows) {
  // A created or shown window comes out on top, so a window that belongs in front of it needs a
  // Raise afterwards. In the last restacking step the order 1, 3, 2 becomes 2, 3, 1: window 1 can
  // stay, raising 3 gives 3, 1, 2, and raising 2 gives 2, 3, 1. While a window is fullscreen a new
  // rectangle asks for nothing; it is applied when fullscreen ends.
  const Case cases[] = {
      {"new windows are made back to front, so no raising is needed",
       {{{Plain(1), Plain(2)}, {"Create 2 10,20 100x50", "Create 1 10,20 100x50"}}}},
      {"an unchanged list asks for nothing",
       {{{Plain(1)}, {"Create 1 10,20 100x50"}}, {{Plain(1)}, {}}}},
      {"a new window behind an old one",
       {{{Plain(1)}, {"Create 1 10,20 100x50"}},
        {{Plain(1), Plain(2)}, {"Create 2 10,20 100x50", "Raise 1"}}}},
      {"moving and resizing",
       {{{Plain(1)}, {"Create 1 10,20 100x50"}},
        {{Plain(1, kMoved)}, {"Move 1 30,40"}},
        {{Plain(1, kMoved)}, {}},
        {{Plain(1, kResized)}, {"Move 1 10,20", "Resize 1 200x150"}},
        {{Plain(1, kMovedAndResized)}, {"Move 1 0,0", "Resize 1 50x60"}}}},
      {"a hidden window is kept and comes back in front",
       {{{Plain(1), Plain(2)}, {"Create 2 10,20 100x50", "Create 1 10,20 100x50"}},
        {{Plain(2)}, {"Hide 1"}},
        {{Plain(2)}, {}},
        {{Plain(2), Plain(1)}, {"Show 1", "Raise 2"}},
        {{Plain(2)}, {"Hide 1"}},
        {{Plain(1), Plain(2)}, {"Show 1"}}}},
      {"a window that no longer exists goes, shown or hidden",
       {{{Plain(1), Plain(2)}, {"Create 2 10,20 100x50", "Create 1 10,20 100x50"}},
        {{Plain(2)}, {"Destroy 1"}, {1}},
        {{}, {"Hide 2"}},
        {{}, {"Destroy 2"}, {1, 2}},
        {{}, {}, {1, 2}}}},
      {"a window covering the screen is fullscreen whatever its rectangle",
       {{{Covering(1)}, {"Create 1 -1,-1 642x482 fullscreen"}},
        {{Covering(1, kTheScreen)}, {}},
        {{Plain(1)}, {"Fullscreen 1 off", "Move 1 10,20", "Resize 1 100x50"}},
        {{Covering(1)}, {"Fullscreen 1 on"}}}},
      {"topmost on and off",
       {{{Topmost(1)}, {"Create 1 10,20 100x50 topmost"}},
        {{Plain(1)}, {"Topmost 1 off"}},
        {{Topmost(1)}, {"Topmost 1 on"}}}},
      {"restacking raises only the windows that must come forward",
       {{{Plain(1), Plain(2), Plain(3)},
         {"Create 3 10,20 100x50", "Create 2 10,20 100x50", "Create 1 10,20 100x50"}},
        {{Plain(2), Plain(1), Plain(3)}, {"Raise 2"}},
        {{Plain(3), Plain(2), Plain(1)}, {"Raise 3"}},
        {{Plain(1), Plain(3), Plain(2)}, {"Raise 1"}},
        {{Plain(2), Plain(3), Plain(1)}, {"Raise 3", "Raise 2"}}}},
  };
  for (const Case& c : cases) {
    // The cases reuse the same window numbers, so a follower kept from the case before would not
    // answer with Create.
    WindowFollower follower;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      // Lets the follower tell a window that is only hidden from one that must be destroyed.
      auto exists = [&](win::HWND h) {
        return std::find(s.gone.begin(), s.gone.end(), h.raw) == s.gone.end();
      };
      std::vector<std::string> got;
      for (const WindowAction& a : follower.Follow(s.visible, exists))
        got.push_back(Describe(a));
      EXPECT_EQ(got, s.expected) << c.name << ", step " << i;
      // With nothing visible the front is the empty handle, even while hidden windows are kept.
      EXPECT_EQ(follower.Front(), s.visible.empty() ? win::HWND{} : s.visible.front().hwnd)
          << c.name << ", step " << i;
    }
  }
}

TEST(WindowFollower, AWindowOverEveryMonitorIsPlacedOverThemNotMadeFullscreenOnOne) {
  const std::vector<platform::Monitor> one{{kTheScreen}};
  // The second monitor is 800x600 and starts where the first ends, at 640. The rectangle over both
  // is therefore 1440x600, which includes a strip below the first monitor that neither one shows.
  const std::vector<platform::Monitor> two{{kTheScreen}, {{640, 0, 1440, 600}}};
  const win::RECT overBoth{0, 0, 1440, 600};
  struct Row {
    const char* name;
    SceneWindow window;
    const std::vector<platform::Monitor>& monitors;
    std::vector<std::string> expected;
  };
  // The first three windows all have coversScreen set, so the missing "fullscreen" in the third
  // has to come from its rectangle and the list of monitors.
  const Row rows[] = {
      {"one monitor: fullscreen", Covering(1), one, {"Create 1 -1,-1 642x482 fullscreen"}},
      {"two, over the first only: fullscreen",
       Covering(1, kTheScreen),
       two,
       {"Create 1 0,0 640x480 fullscreen"}},
      {"two, over both: placed over both", Covering(1, overBoth), two, {"Create 1 0,0 1440x600"}},
      {"two, an ordinary window on the second",
       Plain(1, {700, 10, 800, 60}),
       two,
       {"Create 1 700,10 100x50"}},
  };
  for (const Row& r : rows) {
    // A new follower knows no window, so each row gives a single Create that shows the whole
    // placement.
    WindowFollower follower;
    std::vector<std::string> got;
    for (const WindowAction& a :
         follower.Follow(platform::x11::OnHostMonitors({r.window}, r.monitors),
                         [](win::HWND) { return true; })) {
      got.push_back(Describe(a));
    }
    EXPECT_EQ(got, r.expected) << r.name;
  }
}

}  // namespace
