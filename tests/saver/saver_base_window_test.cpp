// The full-screen window: covering the desktop, what counts as input, the screen-saver command.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/host_input.h"
#include "saver/saver_base_window.h"
#include "tests/platform/host/fresh_platform.h"

namespace {

using namespace win;

// Counts the InputSeen messages that reach the window, through a handler registered in its
// constructor.
class CountingWindow : public vistrel::SaverBaseWindow {
 public:
  CountingWindow() : SaverBaseWindow(nullptr, "saver") {
    OnMessage(vistrel::InputSeen, [this](framework::Message&) { ++inputs; });
  }
  int inputs = 0;
};

class SaverBaseWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vistrel_test::StartFresh();
    platform::UseBackend(
        std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{800, 600, 32}));
    // The pointer is placed before the window is created: the tests take 400,300 as the start
    // position.
    platform::HostMouseMove(400, 300);
    ASSERT_TRUE(window.Create());
    window.Show(SW_SHOW);
    // Drains what creating and showing the window queued, so that a test's first Pump counts only
    // its own input.
    Pump();
  }
  void TearDown() override {
    window.Destroy();
    vistrel_test::StartFresh();
  }
  // Dispatches everything queued and returns the InputSeen messages it brought.
  int Pump() {
    // The count only grows, so the difference gives what this call brought.
    int before = window.inputs;
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return window.inputs - before;
  }
  CountingWindow window;
};

TEST_F(SaverBaseWindowTest, CoversTheDesktopAsABorderlessPopup) {
  RECT r;
  GetWindowRect(window.hwnd(), &r);
  EXPECT_EQ(r, (RECT{0, 0, 800, 600}));
  // Show has set WS_VISIBLE, so it is masked out; the remaining style must be WS_POPUP exactly,
  // without caption or border bits.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(window.hwnd(), GWL_STYLE)) & ~WS_VISIBLE, WS_POPUP);
  WNDCLASS c;
  ASSERT_TRUE(GetClassInfo(0, window.GetClassName().c_str(), &c));
  // Exact equality also rules out CS_DBLCLKS, without which the second press of a double click
  // arrives as another WM_LBUTTONDOWN.
  EXPECT_EQ(c.style, CS_SAVEBITS);
  EXPECT_EQ(window.startCursorPos, (POINT{400, 300}));
}

TEST_F(SaverBaseWindowTest, MovesAtTheStartPositionNeverCountAndTheFirstRealMoveIsSwallowed) {
  for (int i = 0; i < 5; ++i) {
    SendMessage(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
  }
  EXPECT_EQ(Pump(), 0);
  platform::HostMouseMove(401, 300);
  EXPECT_EQ(Pump(), 0) << "the first move away is swallowed";
  EXPECT_FALSE(window.firstMoveIgnored);
  platform::HostMouseMove(400, 300);
  EXPECT_EQ(Pump(), 0) << "back at the start position";
  // Coming back to the start position does not renew the swallowed move: 402 is away from 400 and
  // counts at once.
  platform::HostMouseMove(402, 300);
  EXPECT_EQ(Pump(), 1);
}

TEST_F(SaverBaseWindowTest, OnlyPressesCount) {
  struct Case {
    UINT message;
    int inputs;
  };
  const Case cases[] = {
      {WM_KEYDOWN, 1},     {WM_SYSKEYDOWN, 1}, {WM_LBUTTONDOWN, 1}, {WM_RBUTTONDOWN, 1},
      {WM_MBUTTONDOWN, 1}, {WM_KEYUP, 0},      {WM_SYSKEYUP, 0},    {WM_CHAR, 0},
      {WM_LBUTTONUP, 0},   {WM_RBUTTONUP, 0},  {WM_MBUTTONUP, 0},   {WM_TIMER, 0},
  };
  for (const Case& c : cases) {
    PostMessage(window.hwnd(), c.message, 0, 0);
    EXPECT_EQ(Pump(), c.inputs) << c.message;
  }
  // Input from the host: a double click is two presses, each counted.
  for (int i = 0; i < 2; ++i) {
    platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Down, 400, 300);
    platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Up, 400, 300);
  }
  EXPECT_EQ(Pump(), 2);
  platform::HostKey('A', platform::Press::Down);
  platform::HostKey('A', platform::Press::Up);
  // Pump's TranslateMessage turns the key press into a WM_CHAR as well, so three messages arrive
  // and only WM_KEYDOWN counts.
  EXPECT_EQ(Pump(), 1) << "the key's character and release do not count";
}

TEST_F(SaverBaseWindowTest, RefusesToStartAScreenSaverOverItself) {
  // The low four bits of a WM_SYSCOMMAND wParam belong to the system, so the command must be
  // recognised with them set: 0xF143 masked with 0xFFF0 is SC_SCREENSAVE, 0xF140.
  EXPECT_EQ(SendMessage(window.hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE | 0x3, 0), 1);
  EXPECT_TRUE(IsWindow(window.hwnd()));
  // This destroys the window inside the test, so TearDown calls Destroy when it is already gone.
  SendMessage(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window.hwnd())) << "other system commands behave as usual";
}

}  // namespace
