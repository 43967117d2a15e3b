// The script player on the headless backend: waits stop at each action's time, a pump plays what
// is due through the input sink, and the end cuts the run off.
#include "platform/script/script_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/user.h"
#include "tests/platform/host/fresh_platform.h"

namespace {

// Writes each input call as one line of text, the word first and then its numbers, so a whole pump
// can be compared with a list of strings: MouseMove(3, 4) becomes "move 3 4". Window handles are
// left out of the lines.
class RecordingSink final : public platform::InputSink {
 public:
  void MouseMove(int x, int y) override { Add("move", x, y); }
  void Button(platform::MouseButton button, platform::Press press, int x, int y) override {
    Add(press == platform::Press::Down ? "down" : "up", static_cast<int>(button), x, y);
  }
  void Key(int virtualKey, platform::Press press) override {
    Add(press == platform::Press::Down ? "key down" : "key up", virtualKey);
  }
  void Focus(win::HWND) override { Add("focus"); }
  void FocusLost() override { Add("focus lost"); }
  void CloseRequest(win::HWND) override { Add("close"); }
  void EndRequest() override { Add("end"); }
  void ScreenResized() override { Add("screen resized"); }

  std::vector<std::string> log;

 private:
  template <typename... Numbers>
  void Add(const std::string& what, Numbers... numbers) {
    std::string line = what;
    ((line += " " + std::to_string(numbers)), ...);
    log.push_back(line);
  }
};

// A script that does not parse fails the test but still yields a player, one with no actions, so
// the missing value is not dereferenced.
platform::ScriptPlayer Player(const std::string& script) {
  auto actions = platform::ParseScript(script, "test");
  EXPECT_TRUE(actions) << actions.error();
  return platform::ScriptPlayer(
      std::make_unique<platform::HeadlessBackend>(),
      actions ? std::move(*actions) : std::vector<platform::ScriptAction>{});
}

using ScriptPlayerTest = vistrel_test::FreshPlatformTest;

TEST_F(ScriptPlayerTest, WaitsStopAtEachActionAndAPumpPlaysWhatIsDue) {
  platform::ScriptPlayer player =
      Player("at 10 move 3 4\nat 10 key shift+a\nat 30 down right 1 2\n");
  RecordingSink sink;
  // The clock has not moved yet, so the actions at 10 ms are not due.
  player.PumpEvents(sink);
  EXPECT_TRUE(sink.log.empty());

  struct Step {
    std::optional<std::uint32_t> deadline;
    std::uint32_t reached;
    std::vector<std::string> played;
  };
  // Without a deadline the wait runs to the first action, at 10. A deadline of 20 comes before the
  // action at 30 and wins, with nothing to play; a deadline of 40 comes after it, so the wait
  // stops at 30. "shift+a" plays nested: Shift (16) goes down first and comes up last around A
  // (65).
  const Step steps[] = {
      {std::nullopt, 10, {"move 3 4", "key down 16", "key down 65", "key up 65", "key up 16"}},
      {20, 20, {}},
      {40, 30, {"down 1 1 2"}},
  };
  for (const Step& s : steps) {
    sink.log.clear();
    EXPECT_TRUE(player.WaitUntil(s.deadline));
    EXPECT_EQ(player.clock().NowMs(), s.reached);
    player.PumpEvents(sink);
    EXPECT_EQ(sink.log, s.played) << "at " << s.reached;
  }
  EXPECT_FALSE(player.WaitUntil(std::nullopt)) << "nothing left to happen";
}

TEST_F(ScriptPlayerTest, TheEndCutsTheRunOffAndNothingMoreIsPlayed) {
  // The end and the first move share 10 ms. File order puts the end first, so even that move must
  // stay unplayed.
  platform::ScriptPlayer player = Player("at 10 end\nat 10 move 1 1\nat 20 move 2 2\n");
  RecordingSink sink;
  ASSERT_TRUE(player.WaitUntil(std::nullopt));
  ::testing::internal::CaptureStderr();
  player.PumpEvents(sink);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the script ends the run at 10 ms"), std::string::npos) << said;
  EXPECT_EQ(platform::RunEndCode(), 3);
  EXPECT_TRUE(platform::RunCutOff());
  // The result is of no interest here; the wait and the pump just give the later moves a chance to
  // be played wrongly.
  player.WaitUntil(std::nullopt);
  player.PumpEvents(sink);
  EXPECT_TRUE(sink.log.empty());
}

TEST_F(ScriptPlayerTest, AtAScaleThePointsAreTheHostsAndComeBackInTheProgramsCoordinates) {
  // The script speaks in the host's pixels and the sink receives them divided by the scale of 2,
  // rounded down: 51 becomes 25, the point 7, 9 becomes 3, 4, and the last pixel 1279, 959 becomes
  // 639, 479.
  auto actions = platform::ParseScript(
      "at 10 move 100 51\nat 10 down left 7 9\nat 10 up left 1279 959\n", "test");
  ASSERT_TRUE(actions) << actions.error();
  platform::ScriptPlayer player(
      std::make_unique<platform::HeadlessBackend>(
          std::vector<platform::Monitor>{{{0, 0, 1280, 960}}, {{1280, 0, 2560, 960}}}, 2,
          std::nullopt),
      std::move(*actions));
  EXPECT_EQ(player.Scale(), 2);
  const std::vector<platform::Monitor> monitors = player.Monitors();
  ASSERT_EQ(monitors.size(), 2u);
  // Monitor edges are halved too, so the two stay side by side: the second begins at 1280 / 2 =
  // 640.
  EXPECT_EQ(monitors[0].rect, (win::RECT{0, 0, 640, 480}));
  EXPECT_EQ(monitors[1].rect, (win::RECT{640, 0, 1280, 480}));
  RecordingSink sink;
  player.WaitUntil(std::nullopt);
  player.PumpEvents(sink);
  EXPECT_EQ(sink.log, (std::vector<std::string>{"move 50 25", "down 0 3 4", "up 0 639 479"}));
}

}  // namespace
