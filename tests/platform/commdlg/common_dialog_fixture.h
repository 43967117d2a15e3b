// A headless screen on the virtual clock for the common dialogs: an owner window and ways to
// click, read and picture what a dialog shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"
#include "tests/platform/user/headless_screen.h"

namespace vistrel_test {

class CommonDialogTest : public HeadlessScreenTest {
 protected:
  void SetUp() override { Start(""); }

  // A fresh platform whose backend plays the script.
  void Start(const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(StartHeadlessScreen(script));
    RegisterProbes();
    win::WNDCLASS c;
    c.lpfnWndProc = win::DefWindowProc;
    c.lpszClassName = "Owner";
    c.hbrBackground = win::HBRUSH{win::COLOR_WINDOW + 1};
    ASSERT_TRUE(win::RegisterClass(&c));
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
};

}  // namespace vistrel_test
