// A headless screen, a window for the display engine to draw in, and the engine, AppState and
// CurrentEntry at their start values.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/kernel/handles.h"
#include "platform/user/user.h"
#include "tests/data/scratch_directory.h"
#include "tests/engine/test_picture.h"

namespace vistrel::testing {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() = default;
  // A fixture whose screen has this depth from the start (640x480, 32 bits by default).
  explicit EngineTest(int screenBits) : screenBits_(screenBits) {}

  void SetUp() override;
  void TearDown() override;

  // A new screen of this format, with the engine's window covering it.
  void UseScreen(int width, int height, int bitsPerPixel);
  // Writes the picture into the scratch directory and makes it the current entry's picture.
  std::string UsePicture(const TestPicture& picture, const std::string& name = "picture.bmp");
  std::string UsePictureBytes(const std::string& bytes, const std::string& name = "picture.bmp");

  // One tick of timer 1 as the saver window runs it: the frame builder's turn, then Tick.
  static void AnimationStep();
  // Steps until no building is pending or going on (at most limit steps); the steps taken.
  static int StepUntilBuilt(int limit = 40);

  // The colour of pixel (x, y) of a bitmap, 0-based from the top left.
  static win::COLORREF PixelOf(win::HBITMAP bitmap, int x, int y);

  // Live objects of every kind, to compare before and after a piece of work.
  using LiveCounts = std::array<std::size_t, static_cast<std::size_t>(win::HandleKind::Count)>;
  static LiveCounts Live();

  ScratchDirectory scratch;
  win::HWND window;

 private:
  int screenBits_ = 32;
};

// 0x00RRGGBB as a COLORREF.
constexpr win::COLORREF AsColorRef(std::uint32_t rgb) {
  return win::RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace vistrel::testing
