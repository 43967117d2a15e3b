// A headless screen on the virtual clock for the common dialogs, with probes: pieces of a test
// that run inside the dialog's modal loop when the clock reaches their time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"

namespace vistrel_test {

class CommonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }
  void TearDown() override {
    platform::ResetUser();
    platform::SetBackend(nullptr);
  }

  // A fresh platform whose backend plays the script.
  void Start(const std::string& script) {
    platform::ResetUser();
    win::HandleTable::Get().Reset();
    auto actions = platform::ParseScript(script, "test");
    ASSERT_TRUE(actions) << actions.error();
    platform::SetBackend(std::make_unique<platform::HeadlessBackend>(
        platform::ScreenFormat{640, 480, 32}, std::move(*actions)));
    Probes().clear();
    win::WNDCLASS c;
    c.lpfnWndProc = ProbeProc;
    c.lpszClassName = "Probe";
    ASSERT_TRUE(win::RegisterClass(&c));
    c.lpfnWndProc = win::DefWindowProc;
    c.lpszClassName = "Owner";
    c.hbrBackground = win::HBRUSH{win::COLOR_WINDOW + 1};
    ASSERT_TRUE(win::RegisterClass(&c));
  }

  // Runs the probe when the virtual clock reaches ms.
  static void AtTime(win::DWORD ms, std::function<void()> probe) {
    win::HWND window =
        win::CreateWindowEx(0, "Probe", "", win::WS_POPUP, 0, 0, 1, 1, win::HWND{}, 0, 0, nullptr);
    Probes().push_back(std::move(probe));
    win::SetTimer(window, static_cast<win::UINT>(Probes().size() - 1), ms - win::GetTickCount(),
                  nullptr);
  }

  static win::HWND Owner() {
    return win::CreateWindowEx(0, "Owner", "Owner",
                               win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 20, 20, 600, 440,
                               win::HWND{}, 0, 0, nullptr);
  }

  // A left click at a point of the screen; the modal loop takes it after the probe.
  static void ClickAt(win::POINT p, int times = 1) {
    for (int i = 0; i < times; ++i) {
      platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Down, p.x, p.y);
      platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Up, p.x, p.y);
    }
  }

  static win::POINT CentreOf(win::HWND control) {
    win::RECT r;
    win::GetWindowRect(control, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  static void ClickControl(int id) {
    ClickAt(CentreOf(win::GetDlgItem(win::GetActiveWindow(), id)));
  }

  static std::string Text(win::HWND hwnd) {
    std::string text(static_cast<std::size_t>(win::GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        win::GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // The live objects of every kind, to show that a dialog leaves none behind.
  static std::vector<std::size_t> LiveCounts() {
    std::vector<std::size_t> counts;
    for (int kind = 0; kind < static_cast<int>(win::HandleKind::Count); ++kind) {
      counts.push_back(win::HandleTable::Get().LiveCount(static_cast<win::HandleKind>(kind)));
    }
    return counts;
  }

  // Writes a picture of the screen into the build tree's screenshots folder.
  static void Picture(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(VISTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    std::string file = (dir / name).string();
    EXPECT_TRUE(platform::Screenshot(file)) << file;
  }

 private:
  static std::vector<std::function<void()>>& Probes() {
    static std::vector<std::function<void()>> probes;
    return probes;
  }

  static win::LRESULT ProbeProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                win::LPARAM lParam) {
    if (message != win::WM_TIMER) return win::DefWindowProc(hwnd, message, wParam, lParam);
    win::KillTimer(hwnd, static_cast<win::UINT>(wParam));
    std::function<void()> probe = std::move(Probes()[static_cast<std::size_t>(wParam)]);
    probe();
    return 0;
  }
};

}  // namespace vistrel_test
