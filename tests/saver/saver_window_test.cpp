// The saver window in this process on the virtual clock: its class, timers, close rule, palette
// and activation messages, its end, and a long run of turns that must leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "data/image_entry.h"
#include "engine/display_state.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"
#include "resources/program_resources.h"
#include "saver/saver_window.h"
#include "state/app_state.h"
#include "tests/config/window_dump.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace vistrel;
using vistrel::testing::QuarteredPicture;
using vistrel::testing::TestPicture;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
constexpr win::COLORREF kBackground = win::RGB(0, 0, 128);

class SaverWindowTest : public vistrel::testing::EngineTest {
 protected:
  static void SetUpTestSuite() {
    // The instance lock of this test program lives in a directory of its own, so that the tests
    // of this program running in parallel do not take each other for a second copy.
    static vistrel::testing::ScratchDirectory lockPlace;
    setenv("XDG_RUNTIME_DIR", lockPlace.Root().c_str(), 1);
  }
  void SetUp() override {
    EngineTest::SetUp();
    // A platform reset forgets the resources a program registered.
    RegisterProgramResources();
    // The saver reads its protection from CONTROL.INI on every input.
    setenv("VISTREL_WINDOWS_DIR", scratch.Root().c_str(), 1);
    AppState().settingsSection = "Screen Saver.Vistrel";
    // The cursors are loaded once and shared; loaded now, they are not counted as the work of a
    // test.
    win::LoadCursor(0, "cursor_1");
    win::LoadCursor(0, win::IDC_ARROW);
    UsePicture(QuarteredPicture(20, 10, 8, {kRed, kGreen, kBlue, kWhite, 0x000080}));
    CurrentEntry().backRed = 0;
    CurrentEntry().backGreen = 0;
    CurrentEntry().backBlue = 128;
    CurrentEntry().delayMs = 10;
  }
  void TearDown() override {
    if (saver) saver->Destroy();
    saver.reset();
    unsetenv("VISTREL_WINDOWS_DIR");
    EngineTest::TearDown();
  }

  void Open() {
    saver = std::make_unique<SaverWindow>();
    ASSERT_TRUE(saver->Create());
    saver->Show(win::SW_SHOW);
  }
  void Timer(win::WPARAM id) { win::SendMessage(saver->hwnd(), win::WM_TIMER, id, 0); }
  // Ticks of timer 1 until the frames are built and the picture moves.
  void TickUntilShown() {
    for (int i = 0; i < 40 && !DisplayEngine().build.framesReady; ++i)
      Timer(1);
    ASSERT_TRUE(DisplayEngine().build.framesReady);
  }
  // Moves the virtual clock on by ms, one millisecond at a time, dispatching what falls due.
  void RunFor(std::uint32_t ms) {
    auto& clock = static_cast<platform::VirtualClock&>(platform::ActiveClock());
    for (std::uint32_t i = 0; i < ms; ++i) {
      clock.Advance(1);
      win::MSG m;
      while (win::PeekMessage(&m, win::HWND{}, 0, 0, win::PM_REMOVE))
        win::DispatchMessage(&m);
    }
  }
  win::COLORREF ScreenPixel(int x, int y) {
    win::HDC dc = win::GetWindowDC(saver->hwnd());
    win::COLORREF color = win::GetPixel(dc, x, y);
    win::ReleaseDC(saver->hwnd(), dc);
    return color;
  }
  // The picture's top-left pixel on the screen, where the last tick drew the tile.
  win::COLORREF PicturePixel() {
    const AnimationState& a = DisplayEngine().animation;
    return ScreenPixel(a.tileX + 3, a.tileY + 3);
  }

  std::unique_ptr<SaverWindow> saver;
};

TEST_F(SaverWindowTest, ItsClassHasTheProgramsCursorAndNoBackground) {
  Open();
  win::WNDCLASS c;
  ASSERT_TRUE(win::GetClassInfo(0, "WindowScreenSaverClass", &c));
  EXPECT_EQ(c.style, win::CS_SAVEBITS);
  EXPECT_FALSE(c.hbrBackground);
  EXPECT_FALSE(c.hIcon);
  EXPECT_TRUE(c.hCursor);
  EXPECT_EQ(c.hCursor, win::LoadCursor(0, "cursor_1"));
}

TEST_F(SaverWindowTest, ItClosesUnlessAPasswordIsOwed) {
  struct Case {
    const char* passwordCode;
    bool closeAllowed;
    bool closes;
  };
  const Case cases[] = {
      {"", false, true}, {"", true, true}, {"kiC", false, false}, {"kiC", true, true}};
  for (const Case& c : cases) {
    Open();
    AppState().passwordCode = c.passwordCode;
    AppState().closeAllowed = c.closeAllowed;
    EXPECT_EQ(saver->CanClose(), c.closes) << c.passwordCode << " " << c.closeAllowed;
    win::SendMessage(saver->hwnd(), win::WM_CLOSE, 0, 0);
    EXPECT_EQ(win::IsWindow(saver->hwnd()), !c.closes) << c.passwordCode << " " << c.closeAllowed;
    saver->Destroy();
    saver.reset();
  }
}

TEST_F(SaverWindowTest, TheFirstTickDrawsThePictureAtTheCentreOnItsBackground) {
  Open();
  RunFor(win::USER_TIMER_MINIMUM);
  EXPECT_EQ(ScreenPixel(0, 479), kBackground);
  // Tile 24 x 14 at (320 - 12, 240 - 7); the picture 2 pixels inside it.
  EXPECT_EQ(ScreenPixel(310, 235), win::RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(329, 244), win::RGB(255, 255, 255));
  EXPECT_EQ(ScreenPixel(309, 235), kBackground);
  EXPECT_EQ(ScreenPixel(330, 244), kBackground);
}

TEST_F(SaverWindowTest, TimerThreeEndsThePromptsGuardOnce) {
  Open();
  AppState().promptActive = true;
  win::SetTimer(saver->hwnd(), 3, 100, nullptr);
  RunFor(99);
  EXPECT_TRUE(AppState().promptActive);
  RunFor(1);
  EXPECT_FALSE(AppState().promptActive);
  EXPECT_FALSE(win::KillTimer(saver->hwnd(), 3)) << "the timer is gone";
}

TEST_F(SaverWindowTest, LosingTheActivationFillsTheBackground) {
  Open();
  TickUntilShown();
  ASSERT_EQ(PicturePixel(), win::RGB(255, 0, 0));
  win::SendMessage(saver->hwnd(), win::WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(PicturePixel(), win::RGB(255, 0, 0));
  win::SendMessage(saver->hwnd(), win::WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(PicturePixel(), kBackground);
}

TEST_F(SaverWindowTest, ANewPaletteRepaintsTheBackgroundAtOnce) {
  Open();
  TickUntilShown();
  ASSERT_EQ(PicturePixel(), win::RGB(255, 0, 0));
  win::SendMessage(saver->hwnd(), win::WM_QUERYNEWPALETTE, 0, 0);
  EXPECT_EQ(PicturePixel(), kBackground);
  Timer(1);
  EXPECT_EQ(PicturePixel(), win::RGB(255, 0, 0)) << "the next tick draws the picture again";
}

// The platform asks for the palette when the saver becomes active again, here after another
// window of its own (as a password prompt is) had the activation.
TEST_F(SaverWindowTest, BecomingActiveAgainRealizesThePalette) {
  Open();
  TickUntilShown();
  win::HWND other = win::CreateWindowEx(0, "EngineTestWindow", "other", win::WS_POPUP, 0, 0, 10, 10,
                                        win::HWND{}, 0, 0, nullptr);
  win::SetActiveWindow(other);
  ASSERT_EQ(PicturePixel(), win::RGB(255, 0, 0));
  win::SetActiveWindow(saver->hwnd());
  EXPECT_EQ(PicturePixel(), kBackground) << "the handler ran";
  win::DestroyWindow(other);
}

TEST_F(SaverWindowTest, APromptThatLostTheFrontIsBroughtBack) {
  Open();
  TickUntilShown();
  win::HWND prompt = win::CreateWindowEx(win::WS_EX_TOPMOST, "EngineTestWindow", "prompt",
                                         win::WS_POPUP | win::WS_VISIBLE, 100, 100, 50, 50,
                                         win::HWND{}, 0, 0, nullptr);
  AppState().promptActive = true;
  AppState().promptWindow = prompt;
  win::SetActiveWindow(saver->hwnd());
  win::BringWindowToTop(saver->hwnd());
  ASSERT_EQ(platform::VisibleTopLevelWindows().front().hwnd, saver->hwnd());
  Timer(1);
  EXPECT_EQ(platform::VisibleTopLevelWindows().front().hwnd, prompt);
  win::DestroyWindow(prompt);
}

// A list of two pictures: the first gives way secondsOnScreen + 1 seconds after it started to
// move, or, when it cannot be shown, after its notice was drawn; a single entry, secondsOnScreen
// 0 or a single-image test never does.
TEST_F(SaverWindowTest, TimerFourMovesOnAfterTheSecondsOnScreen) {
  const std::string good =
      UsePicture(QuarteredPicture(20, 10, 24, {kRed, kRed, kRed, kRed}), "a.bmp");
  const std::string tooLarge =
      UsePicture(TestPicture{.width = 1000, .height = 201, .bitCount = 24, .rawBits = ""}, "t.bmp");
  const std::string missing = scratch.Path("missing.bmp");
  const std::string jpeg = VISTREL_CORPUS_DIR "/bmpsuite/ref/rgb24.jpg";
  struct Case {
    const std::string& first;
    int entryCount;
    int seconds;
    bool singleImageTest;
    bool advances;
  };
  const Case cases[] = {
      {good, 2, 3, false, true},    {good, 1, 3, false, false},    {good, 2, 0, false, false},
      {good, 2, 3, true, false},    {missing, 2, 3, false, true},  {tooLarge, 2, 3, false, true},
      {jpeg, 2, 3, false, true},    {missing, 1, 3, false, false}, {missing, 2, 0, false, false},
      {missing, 2, 3, true, false},
  };
  std::string second =
      UsePicture(QuarteredPicture(20, 10, 24, {kGreen, kGreen, kGreen, kGreen}), "b.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + std::to_string(c.entryCount) + " " + std::to_string(c.seconds) +
                 (c.singleImageTest ? " single-image test" : ""));
    AppStateRecord& app = AppState();
    app.imageList[1] = c.first + ",0,0,128," + std::to_string(c.seconds) + ",10,Flip";
    app.imageList[2] = second + ",0,0,128,5,10,Flip";
    app.entryCount = static_cast<std::int16_t>(c.entryCount);
    app.singleImageTest = c.singleImageTest;
    app.nextEntry = 1;
    SelectNextEntry();
    Open();
    if (&c.first == &good) {
      TickUntilShown();
    } else {
      Timer(1);
      ASSERT_TRUE(DisplayEngine().pictureMissing || DisplayEngine().pictureTooLarge);
    }
    RunFor(c.seconds * 1000 + 999);
    EXPECT_EQ(CurrentEntry().path, c.first);
    // The first tick after the seconds on screen.
    RunFor(1 + win::USER_TIMER_MINIMUM);
    EXPECT_EQ(CurrentEntry().path, c.advances ? second : c.first);
    if (c.advances) {
      EXPECT_EQ(DisplayEngine().build.effectBeingBuilt, 1) << "the next picture is being built";
    }
    saver->Destroy();
    saver.reset();
  }
}

TEST_F(SaverWindowTest, ItsEndRepaintsTheDesktopAndDeletesTheTemporaryMovies) {
  LiveCounts before = Live();
  Open();
  TickUntilShown();
  std::string kept = scratch.Write("kept.avi", "a movie");
  std::string copied = scratch.Write("VS1234.TMP", "a copied movie");
  AppState().tempMovieFiles[3] = copied;
  AppState().tempMovieFiles[7] = scratch.Path("VS9999.TMP");  // already gone
  win::SetCursor(win::HCURSOR{});
  win::ValidateRect(win::GetDesktopWindow(), nullptr);
  saver->Destroy();
  EXPECT_FALSE(win::IsWindow(saver->hwnd()));
  EXPECT_FALSE(std::filesystem::exists(copied));
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_TRUE(win::GetUpdateRect(win::GetDesktopWindow(), nullptr, win::FALSE));
  EXPECT_EQ(win::SetCursor(win::HCURSOR{}), win::LoadCursor(0, win::IDC_ARROW));
  saver.reset();
  EXPECT_EQ(Live(), before);
}

TEST_F(SaverWindowTest, InputClosesASaverThatOwesNoPassword) {
  Open();
  TickUntilShown();
  platform::HostKey(win::VK_SPACE, platform::Press::Down);
  RunFor(2);
  EXPECT_FALSE(win::IsWindow(saver->hwnd()));
  EXPECT_TRUE(AppState().closing);
}

TEST_F(SaverWindowTest, ProtectionSwitchedOffDuringTheRunLetsTheNextInputClose) {
  // Protection was on when the run started, so a password is in force.
  scratch.Write("CONTROL.INI", "[Screen Saver.Vistrel]\nPWProtected=0\n");
  AppState().passwordCode = "kiC";
  Open();
  TickUntilShown();
  platform::HostKey(win::VK_SPACE, platform::Press::Down);
  RunFor(2);
  EXPECT_FALSE(win::IsWindow(saver->hwnd()));
  EXPECT_TRUE(AppState().closing);
}

TEST_F(SaverWindowTest, WhileThePromptIsUpTheAnimationTimerPutsItBackInFront) {
  Open();
  TickUntilShown();
  // Topmost, as the prompt is; so is the saver.
  win::HWND prompt =
      win::CreateWindowEx(win::WS_EX_TOPMOST, "Static", "prompt", win::WS_POPUP | win::WS_VISIBLE,
                          100, 100, 50, 20, win::HWND{}, 0, 0, nullptr);
  AppState().promptActive = true;
  AppState().promptWindow = prompt;
  win::SetActiveWindow(saver->hwnd());
  auto front = [] {
    auto dump = vistrel::testing::ParseWindowDump(platform::WindowTreeJson());
    return dump && !dump->windows.empty() ? dump->windows.front().title : "";
  };
  ASSERT_EQ(front(), "Vistrel");
  Timer(1);
  EXPECT_EQ(front(), "prompt");
  // In the guard time after the prompt has gone there is nothing to bring forward.
  win::DestroyWindow(prompt);
  AppState().promptWindow = win::HWND{};
  Timer(1);
  EXPECT_EQ(front(), "Vistrel");
  EXPECT_EQ(win::HandleTable::Get().MisuseCount(), 0u);
}

// Five small pictures of one second each, 2,000 turns: after every turn the live objects and
// memory blocks are what they were after the same entry's first turn.
TEST_F(SaverWindowTest, TwoThousandTurnsLeaveNothingBehind) {
  const TestPicture pictures[] = {
      QuarteredPicture(9, 7, 8, {kRed, kGreen, kBlue, kWhite}),
      QuarteredPicture(16, 4, 4, {kRed, kGreen, kBlue, kWhite}),
      QuarteredPicture(5, 5, 24, {kRed, kGreen, kBlue, kWhite}),
      QuarteredPicture(12, 3, 1, {0, kWhite}),
      QuarteredPicture(1, 1, 8, {kBlue}),
  };
  AppStateRecord& app = AppState();
  for (int i = 1; i <= 5; ++i) {
    std::string path = UsePicture(pictures[i - 1], "p" + std::to_string(i) + ".bmp");
    app.imageList[i] = path + ",0,0,128,1,10,Flip,Twirl,Invert,FadeOut,Wipe,DropOut";
  }
  app.entryCount = 5;
  app.nextEntry = 1;
  SelectNextEntry();
  LiveCounts beforeWindow = Live();
  std::size_t misuses = win::HandleTable::Get().MisuseCount();
  Open();
  std::vector<LiveCounts> atStart;  // after each entry's first StartEntry
  for (int turn = 0; turn < 2000; ++turn) {
    int entry = turn % 5;
    if (turn < 5) {
      atStart.push_back(Live());
    } else {
      ASSERT_EQ(Live(), atStart[entry]) << "turn " << turn;
    }
    TickUntilShown();
    for (int i = 0; i < 10; ++i)
      Timer(1);
    Timer(4);
    ASSERT_EQ(CurrentEntry().path,
              app.imageList[entry + 1].substr(0, app.imageList[entry + 1].find(',')));
    Timer(4);
  }
  ASSERT_EQ(Live(), atStart[0]);
  saver->Destroy();
  saver.reset();
  EXPECT_EQ(Live(), beforeWindow);
  EXPECT_EQ(win::HandleTable::Get().MisuseCount(), misuses);
}

}  // namespace
