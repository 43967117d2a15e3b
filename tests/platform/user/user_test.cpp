// The message core: windows, queue order, timers, input routing, activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

// One message as a procedure received it. RecordingProc fills it for windows, and
// RecordingTimerProc reuses it for timer calls, with the timer id in wParam and the tick time in
// lParam.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The log is shared by every window of both recording classes. SetUp empties it for each test, and
// a test empties it again just before the step it examines, so creation and show messages don't
// mix with the result.
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

// The message is logged before the default processing runs, so messages that DefWindowProc sends
// in turn are logged after the one that caused them. The default processing is needed too: it
// validates paints and turns Alt+F4 into a close.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, message, wParam, lParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class UserTest : public vistrel_test::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    Log().clear();
    // Both classes share one procedure and differ only in CS_DBLCLKS, so a difference in what
    // their windows hear comes from that style alone.
    for (const char* name : {"Recording", "RecordingDbl"}) {
      WNDCLASS c;
      c.lpfnWndProc = RecordingProc;
      c.lpszClassName = name;
      if (std::string(name) == "RecordingDbl") c.style = CS_DBLCLKS;
      ASSERT_TRUE(RegisterClass(&c));
    }
    Drain();  // the desktop paints itself first
  }

  // The popup lacks WS_VISIBLE, so it stays hidden, with no paint due and no hits, until
  // ShowWindow. It has no frame either: its client area is its whole rectangle, and client
  // coordinates are screen coordinates minus x and y.
  HWND Popup(int x, int y, int w, int h, DWORD exStyle = 0, const char* cls = "Recording") {
    return CreateWindowEx(exStyle, cls, "popup", WS_POPUP, x, y, w, h, HWND{}, 0, 0, nullptr);
  }
  // A child is visible from the start, unlike a popup, and x and y count from the parent's client
  // area. The id travels in the menu argument, which is where CreateWindowEx takes a child's id
  // from.
  HWND Child(HWND parent, int id, int x, int y, int w, int h) {
    return CreateWindowEx(0, "Recording", "child", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, id, 0,
                          nullptr);
  }
  // Picks one window's messages out of the shared log in the order they were received, whether
  // they were sent directly or dispatched from the queue.
  static std::vector<UINT> Messages(HWND hwnd) {
    std::vector<UINT> out;
    for (const Seen& s : Log()) {
      if (s.hwnd == hwnd) out.push_back(s.message);
    }
    return out;
  }
  // Every queued message, in the order PeekMessage gives them, dispatched.
  static std::vector<MSG> Drain() {
    std::vector<MSG> out;
    MSG m;
    // Dispatching is what lets this loop end: a paint stays due until the window procedure
    // validates it, so a window that never did so would yield WM_PAINT forever.
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      // The quit is neither returned nor dispatched. After EndRun each PeekMessage yields WM_QUIT
      // again, so without this break the loop would not end.
      if (m.message == WM_QUIT) break;
      out.push_back(m);
      // Translation posts the character messages, which later passes of this loop then take, so
      // they appear in the returned list as well.
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return out;
  }
};

// Destruction runs over the tree twice: parent and child both get WM_DESTROY before either gets
// WM_NCDESTROY. The log's first entry must belong to the parent, so the parent hears of the end
// before its child does.
TEST_F(UserTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND parent = Popup(10, 20, 200, 100);
  HWND child = Child(parent, 7, 5, 5, 20, 20);
  ASSERT_TRUE(IsWindow(parent));
  EXPECT_EQ(GetDlgItem(parent, 7), child);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(parent), HWND{});
  Log().clear();
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<UINT> order;
  for (const Seen& s : Log()) {
    if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back(s.message);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Log().front().hwnd, parent);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 1u) << "only the desktop is left";
  // A handle kept after its window went names nothing and is caught.
  std::size_t misuses = HandleTable::Get().MisuseCount();
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_GT(HandleTable::Get().MisuseCount(), misuses);
}

TEST_F(UserTest, GetWindowWalksTheChildrenFrontToBack) {
  HWND parent = Popup(10, 20, 200, 100);
  HWND first = Child(parent, 1, 0, 0, 20, 20), second = Child(parent, 2, 0, 0, 20, 20);
  // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so only the stacking changes. Both
  // children have the same rectangle, which leaves the order of the siblings as the one thing
  // GetWindow can tell them apart by.
  SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), HWND{});
  EXPECT_EQ(GetWindow(first, GW_CHILD), HWND{});
  DestroyWindow(parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), HWND{}) << "a window that has gone";
}

// Every call on a window that is gone, or on a handle of another kind, fails as its Windows
// counterpart does and counts a misuse (but a post: a message posted to a window that has just
// gone is no fault); the windows that are live are left as they were.
TEST_F(UserTest, CallsOnADeadOrForeignWindowFail) {
  // A row of the table: `fails` makes the call and returns true if it reported failure in its own
  // way, be it FALSE, a null handle or 0. `misuse` says whether the misuse count must rise, and
  // only PostMessage turns it off.
  struct Call {
    const char* name;
    std::function<bool(HWND)> fails;
    bool misuse = true;
  };
  // These buffers are captured by reference and serve only as output space for the calls, so they
  // must outlive the table. r is used again at the end for the live window's rectangle.
  RECT r;
  POINT p;
  char text[8];
  PAINTSTRUCT paint;
  const Call calls[] = {
      {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
      {"GetParent", [](HWND h) { return !GetParent(h); }},
      {"GetWindow", [](HWND h) { return !GetWindow(h, GW_CHILD); }},
      {"GetDlgItem", [](HWND h) { return !GetDlgItem(h, 1); }},
      {"GetDlgCtrlID", [](HWND h) { return GetDlgCtrlID(h) == 0; }},
      {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
      {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE); }},
      {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 5, 5, TRUE); }},
      {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, HWND_TOP, 0, 0, 5, 5, 0); }},
      {"GetWindowRect", [&](HWND h) { return !GetWindowRect(h, &r); }},
      {"GetClientRect", [&](HWND h) { return !GetClientRect(h, &r); }},
      {"ClientToScreen", [&](HWND h) { return !ClientToScreen(h, &p); }},
      {"GetWindowText", [&](HWND h) { return GetWindowText(h, text, sizeof text) == 0; }},
      {"SetWindowText", [](HWND h) { return !SetWindowText(h, "x"); }},
      {"GetWindowLongPtr", [](HWND h) { return GetWindowLongPtr(h, GWL_STYLE) == 0; }},
      {"GetDC", [](HWND h) { return !GetDC(h); }},
      {"BeginPaint", [&](HWND h) { return !BeginPaint(h, &paint); }},
      {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
      {"PostMessage", [](HWND h) { return !PostMessage(h, WM_USER, 0, 0); }, false},
      {"SendMessage", [](HWND h) { return SendMessage(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
      {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
  };
  HWND live = Popup(10, 20, 200, 100);
  HWND dead = Popup(0, 0, 50, 50);
  DestroyWindow(dead);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // The raw value of a live brush is wrapped as a window handle. The handle exists but is of
  // another kind, so a check for liveness alone would let it through.
  HWND foreign{brush.raw};
  RECT before;
  GetWindowRect(live, &before);
  for (HWND bad : {dead, foreign}) {
    for (const Call& call : calls) {
      // The count is read anew before each call, so a misuse counted for one call can't make the
      // next one pass.
      std::size_t misuses = HandleTable::Get().MisuseCount();
      EXPECT_TRUE(call.fails(bad)) << call.name;
      EXPECT_EQ(HandleTable::Get().MisuseCount() > misuses, call.misuse) << call.name;
    }
  }
  EXPECT_TRUE(IsWindow(live));
  // MoveWindow and SetWindowPos in the table ask for a 5 by 5 window, so a call that reached the
  // wrong window would show up here as a changed rectangle.
  GetWindowRect(live, &r);
  EXPECT_EQ(r, before);
  DeleteObject(brush);
}

// The sources are made ready in nearly the reverse of the expected order: paint and timer first,
// then the posts, then the quit. The result therefore shows the queue's ranking and not the order
// of arrival.
TEST_F(UserTest, QueueOrderIsPostedThenQuitThenPaintThenTimer) {
  HWND w = Popup(0, 0, 100, 100);
  ShowWindow(w, SW_SHOWNA);  // needs painting now
  SetTimer(w, 1, 10, nullptr);
  Clock().Advance(10);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  PostQuitMessage(4);
  std::vector<UINT> got;
  MSG m;
  // Drain can't be used here because it stops at WM_QUIT, while the paint and the timer are
  // expected after it.
  while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
    got.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, 4u);
    }
    DispatchMessage(&m);
    // Stops after eleven messages, so that a paint that is never validated fails the comparison
    // below instead of hanging the test.
    if (got.size() > 10) break;
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT, WM_TIMER}));
}

// Counted from the first SetTimer, timer 2 is taken at 1000 and next falls due at 1030, not at a
// multiple of 30. Set again at 1030 with 50, it is silent at 1060, where the old interval would
// have ended, and fires at 1080. Timer 1, taken at 1000 too, is next due at 1100 and so never
// disturbs these counts.
TEST_F(UserTest, TimerPostsAtMostOneMessageAndRestartsWhenSetAgain) {
  HWND w = Popup(0, 0, 10, 10);
  SetTimer(w, 1, 100, nullptr);
  SetTimer(w, 2, 30, nullptr);
  Clock().Advance(1000);  // far behind: still one message per timer
  std::vector<MSG> first = Drain();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].wParam, 2u) << "the timer due first comes first";
  EXPECT_EQ(first[1].wParam, 1u);
  EXPECT_TRUE(Drain().empty());
  Clock().Advance(29);
  EXPECT_TRUE(Drain().empty());
  Clock().Advance(1);
  ASSERT_EQ(Drain().size(), 1u);
  SetTimer(w, 2, 50, nullptr);
  Clock().Advance(30);
  EXPECT_TRUE(Drain().empty()) << "setting a timer again restarts its count";
  Clock().Advance(20);
  EXPECT_EQ(Drain().size(), 1u);
  // The first KillTimer removes timer 2, so the second finds nothing and fails. Timer 1 is still
  // running, which is what gives the check after DestroyWindow its meaning.
  EXPECT_TRUE(KillTimer(w, 2));
  EXPECT_FALSE(KillTimer(w, 2));
  DestroyWindow(w);
  Clock().Advance(1000);
  EXPECT_TRUE(Drain().empty()) << "a window's timers die with it";
}

TEST_F(UserTest, ATimerShorterThanTheMinimumFallsDueEveryTenMilliseconds) {
  HWND w = Popup(0, 0, 10, 10);
  for (UINT asked : {0u, 1u, 9u}) {
    SCOPED_TRACE(asked);
    // Using the same id again replaces the timer and restarts its count, so each pass starts
    // afresh. For 0, 1 and 9 alike, nothing may come at 9 milliseconds and one message must come
    // at 10, twice over.
    SetTimer(w, 1, asked, nullptr);
    Clock().Advance(USER_TIMER_MINIMUM - 1);
    EXPECT_TRUE(Drain().empty());
    Clock().Advance(1);
    EXPECT_EQ(Drain().size(), 1u);
    Clock().Advance(USER_TIMER_MINIMUM - 1);
    EXPECT_TRUE(Drain().empty()) << "the next tick, too, comes after the minimum";
    Clock().Advance(1);
    EXPECT_EQ(Drain().size(), 1u);
  }
  SetTimer(w, 1, USER_TIMER_MINIMUM + 1, nullptr);
  Clock().Advance(USER_TIMER_MINIMUM);
  EXPECT_TRUE(Drain().empty()) << "a longer interval is kept as it is";
  Clock().Advance(1);
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(UserTest, TheDesktopKeepsNoPixelsWhileAWindowCoversTheScreen) {
  // A reference to the desktop's own object, so the later checks see its surface being dropped and
  // made again.
  const win::internal::WindowObject& desktop = win::internal::HeldWindow(GetDesktopWindow());
  // The pixel at (5, 5) is read before anything is drawn. It lies inside the 10 by 10 red mark, so
  // the same spot shows later whether red survived.
  const std::uint32_t desktopColour = platform::ComposeScreen(platform::WithCursor::No).Row(5)[5];
  HDC screen = GetDC(HWND{});
  RECT mark{0, 0, 10, 10};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(screen, &mark, red);
  HWND cover = Popup(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  ShowWindow(cover, SW_SHOW);
  Drain();
  platform::ShowHost(platform::ActiveBackend());
  EXPECT_FALSE(desktop.surface) << "covered whole, the desktop's pixels are dropped";
  // This draws through a device context obtained before the surface was dropped. Nothing of it may
  // show once the cover is gone.
  FillRect(screen, &mark, red);
  DestroyWindow(cover);
  // ShowHost brings the surface back, and only the Drain after the assertion paints it, so the
  // colour is compared after that.
  platform::ShowHost(platform::ActiveBackend());
  ASSERT_TRUE(desktop.surface);
  Drain();
  EXPECT_EQ(platform::ComposeScreen(platform::WithCursor::No).Row(5)[5], desktopColour)
      << "shown again, the desktop is painted afresh";
  ReleaseDC(HWND{}, screen);
  DeleteObject(red);
}

// Kept apart from Log() so that a call to the timer procedure can't be mistaken for a message to
// the window.
std::vector<Seen>& TimerProcLog() {
  static std::vector<Seen> log;
  return log;
}

void RecordingTimerProc(HWND hwnd, UINT message, UINT id, DWORD time) {
  TimerProcLog().push_back({hwnd, message, id, static_cast<LPARAM>(time)});
}

TEST_F(UserTest, ATimerWithAProcedureCallsItInsteadOfTheWindow) {
  HWND w = Popup(0, 0, 10, 10);
  TimerProcLog().clear();
  SetTimer(w, 4, 20, RecordingTimerProc);
  Clock().Advance(20);
  Log().clear();
  Drain();
  ASSERT_EQ(TimerProcLog().size(), 1u);
  EXPECT_EQ(TimerProcLog()[0].hwnd, w);
  EXPECT_EQ(TimerProcLog()[0].message, WM_TIMER);
  EXPECT_EQ(TimerProcLog()[0].wParam, 4u);
  // The virtual clock does not move while messages are drained, so the time passed to the
  // procedure still equals the current tick count.
  EXPECT_EQ(TimerProcLog()[0].lParam, static_cast<LPARAM>(GetTickCount()));
  EXPECT_TRUE(Messages(w).empty()) << "the window procedure saw the timer too";
  // Set again without one, the timer goes to the window.
  SetTimer(w, 4, 20, nullptr);
  Clock().Advance(20);
  Drain();
  // The timer log still holds only the call from the first half, which shows that a null procedure
  // replaced the old one and did not merely add the window as a second receiver.
  EXPECT_EQ(TimerProcLog().size(), 1u);
  EXPECT_EQ(Messages(w), std::vector<UINT>{WM_TIMER});
}

TEST_F(UserTest, WaitForWorkJumpsTheVirtualClockToTheNextTimer) {
  HWND w = Popup(0, 0, 10, 10);
  SetTimer(w, 1, 250, nullptr);
  // With no message ready and a timer set, waiting moves the virtual clock forward instead of
  // sleeping. The clock reads 0 when the test starts, so the timer of 250 is due at tick 250.
  platform::WaitForWork();
  EXPECT_EQ(GetTickCount(), 250u);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
}

TEST_F(UserTest, ARunWithNothingLeftToHappenEnds) {
  // The popup is hidden and has no timer, so neither a paint nor a tick can ever come. WaitForWork
  // must then return and end the run with code 3, since waiting on would hang.
  Popup(0, 0, 10, 10);
  ::testing::internal::CaptureStderr();
  platform::WaitForWork();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("nothing can happen any more"), std::string::npos) << said;
  EXPECT_EQ(platform::RunEndCode(), 3);
  EXPECT_TRUE(platform::RunCutOff());
}

TEST_F(UserTest, AnEndedRunHandsEveryLoopItsQuitAndNothingElse) {
  Popup(0, 0, 10, 10);
  platform::EndRun(3);
  EXPECT_EQ(platform::RunEndCode(), 3);
  // Posted after the end, this message must never come out: both reads below yield the quit
  // instead.
  PostMessage(HWND{}, WM_USER, 0, 0);
  // Two reads stand for two nested message loops. Taking the quit with PM_REMOVE does not use it
  // up, so an outer loop gets it as well, with the end code in wParam.
  for (int i = 0; i < 2; ++i) {
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
  }
  platform::EndRun(0);
  EXPECT_EQ(platform::RunEndCode(), 3) << "the first end counts";
}

TEST_F(UserTest, PaintIsDueUntilValidated) {
  HWND w = Popup(0, 0, 50, 50);
  ShowWindow(w, SW_SHOWNA);
  MSG m;
  // A paint is not a stored message but follows from the window's update region, so PM_REMOVE does
  // not take it away and the second read finds it again.
  ASSERT_TRUE(PeekMessage(&m, HWND{}, WM_PAINT, WM_PAINT, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, HWND{}, WM_PAINT, WM_PAINT, PM_REMOVE)) << "not validated yet";
  RECT update;
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 50, 50}));
  DispatchMessage(&m);  // the default processing validates
  EXPECT_FALSE(PeekMessage(&m, HWND{}, WM_PAINT, WM_PAINT, PM_REMOVE));
  // The client area ends at 50, so a rectangle starting at 60 has nothing in common with it and
  // the update region stays empty.
  RECT part{60, 60, 70, 70};
  InvalidateRect(w, &part, TRUE);
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE)) << "outside the client area";
}

TEST_F(UserTest, TopmostWindowsStayInFrontAndWinHitTests) {
  HWND back = Popup(0, 0, 100, 100);
  HWND top = Popup(0, 0, 100, 100, WS_EX_TOPMOST);
  HWND plain = Popup(0, 0, 100, 100);
  for (HWND h : {back, top, plain})
    ShowWindow(h, SW_SHOWNA);
  EXPECT_EQ(WindowFromPoint({50, 50}), top) << "a later plain window stays behind topmost ones";
  // Entering the topmost group puts `back` ahead of `top`, which was already in it. Leaving the
  // group again drops it behind every topmost window, so `top` is hit once more.
  SetWindowPos(back, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint({50, 50}), back);
  EXPECT_TRUE(GetWindowLongPtr(back, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(back, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint({50, 50}), top);
  HWND child = Child(plain, 3, 10, 10, 20, 20);
  // Raising `plain` moves it only within the ordinary windows, so `top` still covers it. Once
  // `top` is hidden, (15, 15) falls in the child, which spans 10 to 30 both ways.
  BringWindowToTop(plain);
  EXPECT_EQ(WindowFromPoint({15, 15}), top);
  ShowWindow(top, SW_HIDE);
  EXPECT_EQ(WindowFromPoint({15, 15}), child);
  EXPECT_EQ(WindowFromPoint({500, 400}), GetDesktopWindow());
}

TEST_F(UserTest, ANewScreenSizeTakesTheDesktopAndTheFullScreenWindowsAlong) {
  // This window covers the 640 by 480 screen exactly, and that makes it follow a new size. The
  // small one keeps its rectangle in both cases.
  HWND full = Popup(0, 0, 640, 480);
  HWND small = Popup(10, 10, 100, 100);
  for (HWND h : {full, small})
    ShowWindow(h, SW_SHOWNA);
  Drain();
  Log().clear();
  struct Case {
    int width, height;
  };
  for (Case c : {Case{800, 600}, Case{320, 200}}) {
    // The backend is replaced first because HostScreenResized takes the new size from the active
    // one. The cases grow the screen and then shrink it.
    platform::UseBackend(
        std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{c.width, c.height, 32}));
    platform::HostScreenResized();
    RECT r;
    GetWindowRect(GetDesktopWindow(), &r);
    EXPECT_EQ(r, (RECT{0, 0, c.width, c.height})) << c.width;
    GetWindowRect(full, &r);
    EXPECT_EQ(r, (RECT{0, 0, c.width, c.height})) << c.width;
    GetWindowRect(small, &r);
    EXPECT_EQ(r, (RECT{10, 10, 110, 110})) << c.width;
    const std::vector<UINT> told = Messages(full);
    // One resize must give exactly one WM_SIZE. The log is emptied at the end of each pass, so the
    // second case counts from zero.
    EXPECT_EQ(std::count(told.begin(), told.end(), WM_SIZE), 1) << c.width;
    EXPECT_TRUE(Messages(small).empty()) << c.width;
    // The same size again changes nothing.
    Log().clear();
    platform::HostScreenResized();
    EXPECT_TRUE(Messages(full).empty()) << c.width;
  }
}

TEST_F(UserTest, ShowingActivatesAndFocusesAndLosingTheHostDeactivates) {
  HWND w = Popup(0, 0, 100, 100);
  Log().clear();
  ShowWindow(w, SW_SHOW);
  std::vector<UINT> seen = Messages(w);
  // A message that was not received gets the position seen.size(), behind all real ones. That is
  // why the presence of WM_ACTIVATEAPP is asserted before the order is compared.
  auto position = [&](UINT message) {
    return std::find(seen.begin(), seen.end(), message) - seen.begin();
  };
  ASSERT_LT(position(WM_ACTIVATEAPP), static_cast<long>(seen.size()));
  EXPECT_LT(position(WM_ACTIVATEAPP), position(WM_ACTIVATE));
  EXPECT_LT(position(WM_ACTIVATE), position(WM_SETFOCUS));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  Log().clear();
  platform::HostFocusLost();
  bool deactivated = false;
  for (const Seen& s : Log()) {
    if (s.message == WM_ACTIVATEAPP && s.wParam == FALSE) deactivated = true;
  }
  EXPECT_TRUE(deactivated);
  EXPECT_EQ(GetActiveWindow(), HWND{});
  EXPECT_EQ(GetFocus(), HWND{});
}

// A top-level window that becomes active hears WM_QUERYNEWPALETTE once, before WM_ACTIVATE, so
// that it can realize its palette; one that already is active hears nothing.
TEST_F(UserTest, AWindowThatBecomesActiveMayRealizeItsPalette) {
  HWND first = Popup(0, 0, 100, 100);
  HWND second = Popup(200, 0, 100, 100);
  HWND child = Child(second, 1, 10, 10, 20, 20);
  ShowWindow(first, SW_SHOW);
  ShowWindow(second, SW_SHOWNA);
  Drain();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can't capture and get the windows as arguments
    // instead.
    void (*activate)(HWND first, HWND second, HWND child);
    bool secondBecomesActive;
  };
  const Case cases[] = {
      {"SetActiveWindow", [](HWND, HWND w, HWND) { SetActiveWindow(w); }, true},
      {"a click on its child",
       [](HWND, HWND, HWND) {
         // The second popup starts at x 200 and its child at (10, 10) in it, so screen point (215,
         // 15) is (5, 5) in the child. The click lands on the child, yet its top-level window is
         // the one to become active.
         platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Down, 215, 15);
         platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Up, 215, 15);
       },
       true},
      {"showing it", [](HWND, HWND w, HWND) { ShowWindow(w, SW_SHOW); }, true},
      {"the active window again", [](HWND f, HWND, HWND) { SetActiveWindow(f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with `first` active and `second` visible but inactive, whatever the case
    // before it did. The messages this causes are drained and cleared before the step under test.
    SetActiveWindow(first);
    ShowWindow(second, SW_HIDE);
    ShowWindow(second, SW_SHOWNA);
    Drain();
    Log().clear();
    c.activate(first, second, child);
    Drain();
    std::vector<UINT> seen = Messages(c.secondBecomesActive ? second : first);
    auto query = std::find(seen.begin(), seen.end(), WM_QUERYNEWPALETTE);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_QUERYNEWPALETTE),
              c.secondBecomesActive ? 1 : 0);
    if (c.secondBecomesActive) {
      EXPECT_LT(query, std::find(seen.begin(), seen.end(), WM_ACTIVATE));
    }
    // The query must go only to the window that becomes active: not to the one losing activation,
    // nor to the clicked child.
    for (HWND other : {first, child}) {
      std::vector<UINT> heard = Messages(other);
      EXPECT_EQ(std::count(heard.begin(), heard.end(), WM_QUERYNEWPALETTE), 0);
    }
  }
}

TEST_F(UserTest, MouseGoesToTheWindowUnderThePointerInClientCoordinates) {
  HWND w = Popup(100, 50, 200, 200);
  ShowWindow(w, SW_SHOW);
  HWND child = Child(w, 1, 10, 20, 50, 50);
  Drain();
  Log().clear();
  // The child's corner is at screen (110, 70), that is 100 + 10 and 50 + 20, so (115, 75) becomes
  // (5, 5) in client coordinates.
  platform::HostMouseMove(115, 75);
  platform::HostMouseButton(platform::MouseButton::Right, platform::Press::Down, 115, 75);
  // The popup spans x 100 to 300 with the right edge excluded, so this move goes to the desktop.
  // It leaves no entry in the log but still moves the cursor.
  platform::HostMouseMove(300, 300);  // off both windows
  Drain();
  std::vector<Seen> mouse;
  for (const Seen& s : Log()) {
    // The range keeps client-area moves and button messages, and drops others the pointer may
    // cause on the way.
    if (s.message >= WM_MOUSEMOVE && s.message <= WM_MBUTTONDBLCLK) mouse.push_back(s);
  }
  ASSERT_EQ(mouse.size(), 2u);
  EXPECT_EQ(mouse[0].hwnd, child);
  EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(GET_X_LPARAM(mouse[0].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(mouse[0].lParam), 5);
  EXPECT_EQ(mouse[1].message, WM_RBUTTONDOWN);
  EXPECT_EQ(mouse[1].wParam & MK_RBUTTON, MK_RBUTTON);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p, (POINT{300, 300}));
  // With the capture set, the window hears the mouse wherever it is.
  SetCapture(w);
  Log().clear();
  platform::HostMouseMove(0, 0);
  Drain();
  ASSERT_EQ(Messages(w), (std::vector<UINT>{WM_MOUSEMOVE}));
  // Captured coordinates can be negative: screen x 0 minus the window's 100 is -100. GET_X_LPARAM
  // keeps the sign, where a plain low word would read 65436.
  EXPECT_EQ(GET_X_LPARAM(Log()[0].lParam), -100);
}

TEST_F(UserTest, DoubleClicksOnlyForClassesThatAskForThem) {
  for (const char* cls : {"Recording", "RecordingDbl"}) {
    HWND w = Popup(0, 0, 100, 100, 0, cls);
    ShowWindow(w, SW_SHOW);
    Drain();
    Log().clear();
    // Both clicks fall on the same point with the clock standing still, so they meet the time and
    // distance limits for a double click. Only the class style decides what the second press
    // becomes.
    for (int i = 0; i < 2; ++i) {
      platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Down, 10, 10);
      platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Up, 10, 10);
    }
    Drain();
    std::vector<UINT> buttons;
    for (UINT m : Messages(w)) {
      if (m >= WM_LBUTTONDOWN && m <= WM_LBUTTONDBLCLK) buttons.push_back(m);
    }
    UINT second = std::string(cls) == "RecordingDbl" ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP}))
        << cls;
    // Removes the window before the next class puts its own on the same spot.
    DestroyWindow(w);
  }
}

TEST_F(UserTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
  HWND w = Popup(0, 0, 100, 100);
  ShowWindow(w, SW_SHOW);
  Drain();
  struct Case {
    // `held` lists the modifiers pressed before `vk`, and `down` is the key message expected for
    // it. Control with C gives 3, the letter's code 67 minus 64, and Alt turns both key and
    // character into their system forms.
    std::vector<int> held;
    int vk;
    UINT down;
    int character;  // 0: none
  };
  const Case cases[] = {
      {{}, 'A', WM_KEYDOWN, 'a'},         {{VK_SHIFT}, 'A', WM_KEYDOWN, 'A'},
      {{VK_SHIFT}, '1', WM_KEYDOWN, '!'}, {{}, VK_OEM_PERIOD, WM_KEYDOWN, '.'},
      {{VK_CONTROL}, 'C', WM_KEYDOWN, 3}, {{}, VK_RETURN, WM_KEYDOWN, '\r'},
      {{}, VK_F1, WM_KEYDOWN, 0},         {{VK_MENU}, 'X', WM_SYSKEYDOWN, 'x'},
  };
  for (const Case& c : cases) {
    for (int h : c.held)
      platform::HostKey(h, platform::Press::Down);
    // The modifiers' own messages are taken and cleared away, so got[0] is the press of the tested
    // key.
    Drain();
    Log().clear();
    platform::HostKey(c.vk, platform::Press::Down);
    platform::HostKey(c.vk, platform::Press::Up);
    Drain();
    // Releasing the modifiers keeps them from acting on the next case. These releases are logged
    // too, but behind the entries checked below.
    for (int h : c.held)
      platform::HostKey(h, platform::Press::Up);
    Drain();
    std::vector<Seen> got = Log();
    ASSERT_GE(got.size(), 2u) << c.vk;
    EXPECT_EQ(got[0].message, c.down) << c.vk;
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(c.vk));
    if (c.character) {
      ASSERT_GE(got.size(), 3u);
      // The character comes second although the key's release was queued before the press was
      // translated: a translated character goes ahead of input that is still waiting. A key
      // without one, such as F1, has its release there instead.
      EXPECT_EQ(got[1].message, c.down == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR) << c.vk;
      EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(c.character)) << c.vk;
    } else {
      EXPECT_EQ(got[1].message, WM_KEYUP);
    }
  }
}

TEST_F(UserTest, KeysQueuedAtOnceTranslateWithTheShiftOfTheirTime) {
  HWND w = Popup(0, 0, 100, 100);
  ShowWindow(w, SW_SHOW);
  Drain();
  Log().clear();
  // The host reports a whole capital at once, as a script types it: shift is up again before
  // the key's message is taken.
  platform::HostKey(VK_SHIFT, platform::Press::Down);
  platform::HostKey('H', platform::Press::Down);
  platform::HostKey('H', platform::Press::Up);
  platform::HostKey(VK_SHIFT, platform::Press::Up);
  platform::HostKey('I', platform::Press::Down);
  platform::HostKey('I', platform::Press::Up);
  Drain();
  std::string typed;
  for (const Seen& s : Log()) {
    if (s.message == WM_CHAR) typed += static_cast<char>(s.wParam);
  }
  EXPECT_EQ(typed, "Hi");
  // GetKeyState sets the top bit of its signed result while a key is down, so a value of zero or
  // more means up.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "up once its release was taken";
}

TEST_F(UserTest, AltF4ClosesTheWindow) {
  HWND w = Popup(0, 0, 100, 100);
  ShowWindow(w, SW_SHOW);
  Drain();
  // Alt makes F4 arrive as a system key, which RecordingProc passes to DefWindowProc. The default
  // processing turns it into a close, and that destroys the window.
  platform::HostKey(VK_MENU, platform::Press::Down);
  platform::HostKey(VK_F4, platform::Press::Down);
  platform::HostKey(VK_F4, platform::Press::Up);
  platform::HostKey(VK_MENU, platform::Press::Up);
  Drain();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(UserTest, ChildrenStackInCreationOrderAndDisabledOnesAreNotHit) {
  HWND parent = Popup(0, 0, 100, 100);
  ShowWindow(parent, SW_SHOWNA);
  HWND first = Child(parent, 1, 0, 0, 50, 50);
  HWND second = Child(parent, 2, 0, 0, 50, 50);
  EXPECT_EQ(WindowFromPoint({10, 10}), first) << "the first child is at the top";
  EnableWindow(first, FALSE);
  EXPECT_EQ(WindowFromPoint({10, 10}), second) << "a disabled window is passed over";
  EnableWindow(second, FALSE);
  // With both children disabled the hit falls through to the parent, which is still enabled.
  EXPECT_EQ(WindowFromPoint({10, 10}), parent);
  (void)second;
}

TEST_F(UserTest, DumpDescribesWindowsAndCounts) {
  // The quotes in the title test that the dump escapes strings for JSON. The rectangle is dumped
  // as edges and not as a size: 1 + 30 and 2 + 40 give 31 and 42.
  HWND w = CreateWindowEx(WS_EX_TOPMOST, "Recording", "Say \"hi\"", WS_POPUP, 1, 2, 30, 40, HWND{},
                          0, 0, nullptr);
  Child(w, 42, 0, 0, 5, 5);
  ShowWindow(w, SW_SHOW);
  SetTimer(w, 9, 10, nullptr);
  std::string json = platform::WindowTreeJson();
  EXPECT_NE(json.find("\"title\": \"Say \\\"hi\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"rect\": [1, 2, 31, 42]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"id\": 42"), std::string::npos) << json;
  EXPECT_NE(json.find("\"topmost\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"window\": 2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"timers\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"focus\": true"), std::string::npos) << json;
}

}  // namespace
