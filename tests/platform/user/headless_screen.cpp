/*
 * Starts a scripted headless platform for a test and lets the test plant callbacks that fire from
 * timers inside whichever message loop is dispatching. Each callback gets a tiny window and a slot
 * in a shared static vector; the slot's index travels as the timer id, by which the window
 * procedure finds the callback on WM_TIMER. The window class must be registered before the first
 * callback is planted.
 */
#include "tests/platform/user/headless_screen.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/kernel/handles.h"
#include "platform/script/script_player.h"
#include "platform/user/host_input.h"
#include "tests/platform/host/fresh_platform.h"

namespace vistrel_test {
namespace {

constexpr char kProbeClass[] = "Probe";

std::vector<std::function<void()>>& Probes() {
  static std::vector<std::function<void()>> probes;
  return probes;
}

// A probe's timer id is its place in Probes().
win::LRESULT ProbeProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message != win::WM_TIMER) return win::DefWindowProc(hwnd, message, wParam, lParam);
  // A timer repeats until killed, and a probe that runs its own message loop would otherwise be
  // entered again.
  win::KillTimer(hwnd, static_cast<win::UINT>(wParam));
  // Moved out before the call: a probe that plants another may reallocate the vector.
  std::function<void()> probe = std::move(Probes()[static_cast<std::size_t>(wParam)]);
  probe();
  return 0;
}

}  // namespace

void StartHeadlessScreen(const std::string& script, platform::ScreenFormat screen) {
  StartFresh();
  Probes().clear();
  auto actions = platform::ParseScript(script, "test");
  ASSERT_TRUE(actions) << actions.error();
  platform::UseBackend(std::make_unique<platform::ScriptPlayer>(
      std::make_unique<platform::HeadlessBackend>(screen), std::move(*actions)));
}

void StopHeadlessScreen() {
  StartFresh();
}

void HeadlessScreenTest::Pump() {
  win::MSG m;
  while (win::PeekMessage(&m, win::HWND{}, 0, 0, win::PM_REMOVE)) {
    win::TranslateMessage(&m);
    win::DispatchMessage(&m);
  }
}

void HeadlessScreenTest::RegisterProbes() {
  win::WNDCLASS c;
  c.lpfnWndProc = ProbeProc;
  c.lpszClassName = kProbeClass;
  ASSERT_TRUE(win::RegisterClass(&c));
}

void HeadlessScreenTest::AtTime(win::DWORD ms, std::function<void()> probe) {
  win::HWND window = win::CreateWindowEx(0, kProbeClass, "", win::WS_POPUP, 0, 0, 1, 1, win::HWND{},
                                         0, 0, nullptr);
  Probes().push_back(std::move(probe));
  // SetTimer takes a delay, so at clock 200 an ms of 500 gives 300. The subtraction is unsigned:
  // ms must not lie in the past.
  win::SetTimer(window, static_cast<win::UINT>(Probes().size() - 1), ms - win::GetTickCount(),
                nullptr);
}

}  // namespace vistrel_test
