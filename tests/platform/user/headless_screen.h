// A fresh window system on a headless screen for the tests of windows, dialogs and controls, with
// probes: pieces of a test that run inside whatever loop is running when the virtual clock reaches
// their time, a modal dialog's loop say.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/host/host.h"
#include "platform/kernel/clock.h"
#include "platform/user/user.h"

namespace vistrel_test {

// Resets the window system and the handle table, and puts in a headless backend with that screen
// which plays the script.
void StartHeadlessScreen(const std::string& script = "", platform::ScreenFormat screen = {});
// Takes the window system and the backend down.
void StopHeadlessScreen();

// A test on a fresh 640x480 headless screen, taken down after each test.
class HeadlessScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessScreen(); }
  void TearDown() override { StopHeadlessScreen(); }

  // Dispatches until nothing is queued.
  static void Pump();
  // Registers the window class of the probes; once after each start, before AtTime.
  static void RegisterProbes();
  // Runs the probe when the virtual clock reaches ms.
  static void AtTime(win::DWORD ms, std::function<void()> probe);
  // The virtual clock the headless backend runs on, for tests that move it on themselves.
  static platform::VirtualClock& Clock() {
    return static_cast<platform::VirtualClock&>(platform::ActiveClock());
  }
};

}  // namespace vistrel_test
