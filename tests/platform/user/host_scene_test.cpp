// What the window system tells the backend it runs on: the screen format and clock when it is
// put in use, the scene of windows and the cursor when they change, and what an input event
// changed before the backend goes on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "tests/platform/host/fresh_platform.h"

namespace {

using namespace win;

// What the window system told the backend double.
struct Told {
  std::vector<platform::Scene> scenes;
  std::vector<const platform::CursorImage*> cursors;
  // For each event the double handed on, how many scenes it had been told when the event
  // returned.
  std::vector<std::size_t> scenesAfterEvent;
};

class RecordingBackend final : public platform::Backend {
 public:
  RecordingBackend(Told& told, std::vector<std::function<void(platform::InputSink&)>> events)
      : told_(told), events_(std::move(events)) {}

  std::vector<platform::Monitor> Monitors() const override {
    // The two monitors differ in size and depth, so a test can tell which one became the primary:
    // 800, 600 and 8 come only from the first.
    return {{{0, 0, 800, 600}, 8}, {{800, 0, 1824, 768}, 32}};
  }
  void PumpEvents(platform::InputSink& sink) override {
    // The events are taken out of the member before they run, so each is handed on in one pump
    // only and later pumps find none.
    auto events = std::move(events_);
    events_.clear();
    for (auto& event : events) {
      event(sink);
      // Counted as soon as the event returns, so a scene told inside the sink's call is included
      // and one told after the pump is not.
      told_.scenesAfterEvent.push_back(told_.scenes.size());
    }
  }
  bool WaitUntil(std::optional<std::uint32_t> deadlineMs) override {
    // Jumps the virtual clock to the deadline instead of sleeping. Without a deadline nothing
    // could end the wait, so the answer is false.
    if (deadlineMs) clock_.AdvanceTo(*deadlineMs);
    return deadlineMs.has_value();
  }
  void Present(const platform::Scene& scene) override { told_.scenes.push_back(scene); }
  void ShowCursor(const platform::CursorImage* image) override { told_.cursors.push_back(image); }
  platform::Clock& clock() override { return clock_; }

 private:
  // Belongs to the fixture and must outlive the backend; TearDown resets the platform while it
  // still exists.
  Told& told_;
  std::vector<std::function<void(platform::InputSink&)>> events_;
  platform::VirtualClock clock_;
};

class HostSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void TearDown() override { vistrel_test::StartFresh(); }
  // A test that needs events calls this again after SetUp. The record is cleared after the old
  // backend is gone and before the new one goes in, so it holds only what the new one was told.
  void Start(std::vector<std::function<void(platform::InputSink&)>> events) {
    vistrel_test::StartFresh();
    told = {};
    platform::UseBackend(std::make_unique<RecordingBackend>(told, std::move(events)));
    WNDCLASS c;
    c.lpfnWndProc = DefWindowProc;
    c.lpszClassName = "Plain";
    ASSERT_TRUE(RegisterClass(&c));
  }
  static HWND Window(const char* title, int x, DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowEx(0, "Plain", title, style, x, 20, 100, 50, HWND{}, 0, 0, nullptr);
  }
  static void Pump() {
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE))
      DispatchMessage(&m);
  }

  Told told;
};

TEST_F(HostSceneTest, PuttingTheBackendInUseTellsTheScreenFormatAndTheClock) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800) << "the primary monitor's";
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(platform::GetScreenFormat().bitsPerPixel, 8);
  EXPECT_EQ(&platform::ActiveClock(), &platform::ActiveBackend().clock());
  // With no backend the system falls back to its own defaults, a 32-bit screen 640 wide and the
  // real clock.
  platform::UseBackend(nullptr);
  EXPECT_EQ(platform::GetScreenFormat().width, 640);
  EXPECT_EQ(platform::GetScreenFormat().bitsPerPixel, 32);
  EXPECT_EQ(&platform::ActiveClock(), &platform::RealClock());
}

TEST_F(HostSceneTest, AChangeOfTheWindowsIsToldOnceBeforeTheNextPump) {
  HWND first = Window("First", 10);
  HWND hidden = Window("Hidden", 200, WS_POPUP);
  Pump();
  ASSERT_EQ(told.scenes.size(), 1u);
  // Refers into the vector, so it is read only before the next change can add a scene and move the
  // elements.
  const platform::Scene& scene = told.scenes.back();
  ASSERT_EQ(scene.shown.size(), 1u);
  EXPECT_EQ(scene.shown[0].hwnd, first);
  EXPECT_EQ(scene.shown[0].title, "First");
  // Right and bottom are position plus size: 10 + 100 and 20 + 50.
  EXPECT_EQ(scene.shown[0].rect, (RECT{10, 20, 110, 70}));
  EXPECT_EQ(scene.hidden, std::vector<HWND>{hidden});
  EXPECT_EQ(scene.active, GetActiveWindow());
  Pump();
  EXPECT_EQ(told.scenes.size(), 1u) << "nothing changed";

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> titles;  // front first
  };
  // The cases build on each other, so their order matters: "Hidden" comes up in front when shown,
  // goes behind when the first window is raised, and is gone after the last case.
  const Case cases[] = {
      {"retitled", [&] { SetWindowText(first, "Renamed"); }, {"Renamed"}},
      {"shown", [&] { ShowWindow(hidden, SW_SHOW); }, {"Hidden", "Renamed"}},
      {"restacked",
       [&] { SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"Renamed", "Hidden"}},
      {"destroyed", [&] { DestroyWindow(hidden); }, {"Renamed"}},
  };
  for (const Case& c : cases) {
    const std::size_t before = told.scenes.size();
    c.change();
    Pump();
    ASSERT_EQ(told.scenes.size(), before + 1) << c.what;
    std::vector<std::string> titles;
    for (const platform::SceneWindow& w : told.scenes.back().shown)
      titles.push_back(w.title);
    EXPECT_EQ(titles, c.titles) << c.what;
  }
}

TEST_F(HostSceneTest, WhatAnInputEventChangedIsToldBeforeTheBackendGoesOn) {
  // The point 15, 25 lies in Back, which spans 10 to 110, but left of Front, which starts at 60.
  Start({[](platform::InputSink& sink) {
    sink.Button(platform::MouseButton::Left, platform::Press::Down, 15, 25);
  }});
  HWND back = Window("Back", 10);
  HWND front = Window("Front", 60);
  // The window made last is active, so the click on the other one has something to change.
  ASSERT_EQ(GetActiveWindow(), front);
  Pump();
  ASSERT_EQ(told.scenesAfterEvent.size(), 1u);
  // Equal counts mean that no further scene followed once the event had returned.
  ASSERT_EQ(told.scenesAfterEvent[0], told.scenes.size()) << "told during the pump";
  EXPECT_EQ(told.scenes.back().active, back) << "the click activated the window behind";
}

TEST_F(HostSceneTest, TheCursorIsToldWhenItChanges) {
  Pump();
  // The first pump tells the cursor even though the test has not set one.
  ASSERT_EQ(told.cursors.size(), 1u);
  Pump();
  EXPECT_EQ(told.cursors.size(), 1u) << "unchanged";
  SetCursor(LoadCursor(0, IDC_ARROW));
  Pump();
  ASSERT_EQ(told.cursors.size(), 2u);
  EXPECT_EQ(told.cursors.back(), platform::CurrentCursorImage());
  EXPECT_NE(told.cursors.back(), nullptr);
  // Hiding is told as a null image, which counts as a change like any other.
  ShowCursor(FALSE);
  Pump();
  ASSERT_EQ(told.cursors.size(), 3u);
  EXPECT_EQ(told.cursors.back(), nullptr) << "hidden";
}

}  // namespace
