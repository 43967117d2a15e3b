// The application framework: dispatch, closing, the main window's end and the loop's status.
#include <gtest/gtest.h>

#include "platform/framework/framework.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

// A window that counts what reaches it and asks itself to close on each timer tick.
class TestWindow : public framework::Window {
 public:
  TestWindow() : framework::Window(nullptr, "test") {
    attr.style = WS_POPUP;
    attr.x = 0;
    attr.w = 100;
    attr.h = 100;
    OnMessage(WM_USER, [this](framework::Message& m) {
      ++userMessages;
      // The value stored in result is what SendMessage returns to the sender.
      m.result = 77;
    });
    OnCommand(12, [this](framework::Message& m) { lastNotification = HIWORD(m.wParam); });
    // The close is posted, not sent, so it is handled after this handler has returned and the
    // window isn't destroyed beneath it.
    OnMessage(WM_TIMER, [this](framework::Message&) { PostMessage(hwnd(), WM_CLOSE, 0, 0); });
  }
  std::string GetClassName() override { return "TestWindowClass"; }
  void SetupWindow() override {
    ++setups;
    SetTimer(hwnd(), 1, 100, nullptr);
  }
  // The first query makes the count 1 and is refused; the second makes it 2 and is granted.
  bool CanClose() override { return ++closeQueries > 1; }

  int setups = 0;
  int userMessages = 0;
  int lastNotification = -1;
  int closeQueries = 0;
};

class FrameworkTest : public vistrel_test::HeadlessScreenTest {};

TEST_F(FrameworkTest, HandlersByNumberAndByControlId) {
  TestWindow w;
  ASSERT_TRUE(w.Create());
  EXPECT_EQ(w.setups, 1);
  EXPECT_EQ(SendMessage(w.hwnd(), WM_USER, 0, 0), 77);
  // The low word is the control id that selects the handler, and the high word is the notification
  // code it stores.
  SendMessage(w.hwnd(), WM_COMMAND, MAKEWPARAM(12, 5), 0);
  EXPECT_EQ(w.lastNotification, 5);
  SendMessage(w.hwnd(), WM_COMMAND, MAKEWPARAM(13, 6), 0);
  EXPECT_EQ(w.lastNotification, 5) << "another id is not this handler's";
  // Without a handler the default processing answers.
  char title[16];
  EXPECT_EQ(GetWindowText(w.hwnd(), title, sizeof title), 4);
  EXPECT_STREQ(title, "test");
}

TEST_F(FrameworkTest, CanCloseMayRefuseAClose) {
  TestWindow w;
  ASSERT_TRUE(w.Create());
  SendMessage(w.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(w.hwnd())) << "the first query refuses";
  // The handle is copied because the object's own one is cleared when the window is destroyed.
  HWND h = w.hwnd();
  SendMessage(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(w.hwnd(), HWND{});
}

class TestApplication : public framework::Application {
 public:
  TestApplication() : framework::Application("Test") {}
  std::unique_ptr<framework::Window> InitMainWindow() override {
    auto w = std::make_unique<TestWindow>();
    // The application takes over the window, so this pointer is good only while the main window
    // lives.
    window = w.get();
    return w;
  }
  TestWindow* window = nullptr;
};

TEST_F(FrameworkTest, RunEndsWhenTheMainWindowIsDestroyed) {
  TestApplication app;
  // CmdShow returns a reference to a setting that belongs to the class, so it is set before Run.
  framework::Application::CmdShow() = SW_SHOW;
  // The window asks to close on every timer tick; the first close is refused.
  int status = app.Run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(app.MainWindow(), nullptr);
  EXPECT_EQ(app.MainWindow(), nullptr);
  // The ticks come at 100 and 200 milliseconds; the first close is refused, and the timer goes on
  // to bring the second.
  EXPECT_EQ(GetTickCount(), 200u) << "closed on the second tick of the virtual clock";
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 1u);
}

}  // namespace
