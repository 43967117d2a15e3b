/*
 * Gives each test a fresh headless screen with one window and lets it drive the display engine
 * tick by tick. SetUp goes through UseScreen, which resets the state and hands the new window to
 * the engine, so a test that wants another format calls UseScreen before it chooses a picture.
 * UsePicture and UsePictureBytes put a file in the scratch directory and point the current entry
 * at it. From then on AnimationStep moves building and animation on together, and StepUntilBuilt
 * repeats it.
 */
#include "tests/engine/engine_fixture.h"

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/user/host_input.h"
#include "state/app_state.h"
#include "tests/platform/host/fresh_platform.h"

namespace vistrel::testing {

namespace {
constexpr char kWindowClass[] = "EngineTestWindow";
}

void EngineTest::SetUp() {
  UseScreen(640, 480, screenBits_);
}

void EngineTest::TearDown() {
  win::DestroyWindow(window);
  vistrel_test::StartFresh();
}

void EngineTest::UseScreen(int width, int height, int bitsPerPixel) {
  vistrel_test::StartFresh({ResetAppState, ResetCurrentEntry, ResetDisplayEngine});
  platform::UseBackend(std::make_unique<platform::HeadlessBackend>(
      platform::ScreenFormat{width, height, bitsPerPixel}));
  // The stock objects and a memory device context's first bitmap come into being on first use;
  // made now, they are not counted as the work of a test.
  for (int i = win::WHITE_BRUSH; i <= win::SYSTEM_FIXED_FONT; ++i)
    win::GetStockObject(i);
  win::DeleteDC(win::CreateCompatibleDC(win::HDC{}));
  win::WNDCLASS windowClass;
  windowClass.lpfnWndProc = win::DefWindowProc;
  windowClass.lpszClassName = kWindowClass;
  win::RegisterClass(&windowClass);
  window = win::CreateWindowEx(0, kWindowClass, "engine", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                               width, height, win::HWND{}, 0, 0, nullptr);
  DisplayEngine().window = window;
}

std::string EngineTest::UsePicture(const TestPicture& picture, const std::string& name) {
  return UsePictureBytes(BmpBytes(picture), name);
}

std::string EngineTest::UsePictureBytes(const std::string& bytes, const std::string& name) {
  std::string path = scratch.Write(name, bytes);
  CurrentEntry().path = path;
  AppState().builtInPicture = false;
  return path;
}

void EngineTest::AnimationStep() {
  BuildState& build = DisplayEngine().build;
  // A waiting effect goes first, and a tick does only one of the two: the tick that begins an
  // effect builds no frame of it yet. Tick runs in either case.
  if (build.pendingEffect > 0) {
    BeginEffect(build.pendingEffect);
  } else if (build.effectBeingBuilt > 0) {
    BuildStep();
  }
  Tick();
}

int EngineTest::StepUntilBuilt(int limit) {
  const BuildState& build = DisplayEngine().build;
  int steps = 0;
  // At least one step is taken even when nothing is pending. Reaching the limit is not reported as
  // a failure; the caller sees it only from the number returned.
  do {
    AnimationStep();
    ++steps;
  } while ((build.pendingEffect > 0 || build.effectBeingBuilt > 0) && steps < limit);
  return steps;
}

win::COLORREF EngineTest::PixelOf(win::HBITMAP bitmap, int x, int y) {
  win::HDC dc = win::CreateCompatibleDC(win::HDC{});
  win::HGDIOBJ previous = win::SelectObject(dc, bitmap);
  win::COLORREF color = win::GetPixel(dc, x, y);
  // The bitmap still belongs to the caller, so it is taken out before the context is deleted and
  // can be selected elsewhere again.
  win::SelectObject(dc, previous);
  win::DeleteDC(dc);
  return color;
}

EngineTest::LiveCounts EngineTest::Live() {
  LiveCounts counts{};
  for (std::size_t k = 0; k < counts.size(); ++k) {
    counts[k] = win::HandleTable::Get().LiveCount(static_cast<win::HandleKind>(k));
  }
  return counts;
}

}  // namespace vistrel::testing
