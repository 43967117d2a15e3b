// A protected generated saver in real windows on the X display: it refuses a close asked for by
// the window system, a key brings the password prompt in front of it, and the password typed with
// xdotool ends it. The picture of the prompt goes into the build tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"
#include "tests/saver/program_run.h"

namespace {

using namespace vistrel::testing;

const std::string kPromptPicture = VISTREL_BINARY_DIR "/e2e-password-prompt.png";
constexpr char kDescription[] = "Locked Pictures";
constexpr std::uint32_t kSaverBackground = 0x008000, kActiveCaption = 0x000080, kFace = 0xC0C0C0;

TEST(PasswordRealWindowTest, AProtectedSaverRefusesToCloseAndEndsOnThePassword) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  ScratchDirectory scratch;
  // The picture is missing: the saver shows its notice on its green background.
  std::string saver = MakeSaver(scratch, "locked.scr", {"/pics/none.bmp,0,128,0,5,0,Flip"},
                                Store::No, kDescription);
  ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  // The code of "zywyeg" begins and ends with a quote.
  scratch.Write("CONTROL.INI", std::string("[Screen Saver.") + kDescription +
                                   "]\nPWProtected=1\n[ScreenSaver]\nPassword=\"R}b@\"\n");

  DisplayTurn display;
  std::optional<Geometry> screen = display.Screen();
  ASSERT_TRUE(screen) << "the display " << std::getenv("DISPLAY") << " does not answer";
  std::vector<std::string> env = PrivatePlaces(scratch);
  env.insert(env.end(), {"VISTREL_BACKEND=x11", kLeakChecks});
  ChildProcess run(saver, {"/s"}, env, {"", "/dev/null", scratch.Path("errors.txt")});
  std::optional<Geometry> covering = Poll([] {},
                                          [&]() -> std::optional<Geometry> {
                                            std::optional<Geometry> shown = ShownWindow("Vistrel");
                                            return shown == screen ? shown : std::nullopt;
                                          });
  ASSERT_TRUE(covering) << "no saver covering the screen; the program said: "
                        << scratch.Read("errors.txt");

  // The saver is drawn before the key: a prompt that came first would stand on a saver not yet
  // painted. Its notice covers at most one of two opposite corners.
  std::string shot = scratch.Path("shot.png");
  bool painted =
      Poll([] {},
           [&] {
             return TakeScreenshot(shot) &&
                    (PixelAt(shot, 1, 1) == kSaverBackground ||
                     PixelAt(shot, screen->width - 2, screen->height - 2) == kSaverBackground);
           });
  ASSERT_TRUE(painted) << "the saver's background is not shown";

  // The close is asked for before the key: a saver that took it would be gone before the key
  // could bring the prompt.
  ASSERT_TRUE(display.AskToClose("Vistrel"));
  ASSERT_TRUE(SendKeys("Vistrel", "key space"));
  std::optional<Geometry> prompt = Poll([] {}, [] { return ShownWindow(kDescription); });
  ASSERT_TRUE(prompt) << "no prompt after a key; the program said: " << scratch.Read("errors.txt");
  EXPECT_FALSE(run.Exit(std::chrono::milliseconds(0))) << "the saver took the close";

  // In front of the saver: its caption bar shows active, its face grey, the saver green around.
  bool drawn = Poll([] {},
                    [&] {
                      return TakeScreenshot(shot) &&
                             PixelAt(shot, prompt->x + prompt->width - 10, prompt->y + 8) ==
                                 kActiveCaption &&
                             PixelAt(shot, prompt->x + prompt->width - 10,
                                     prompt->y + prompt->height - 6) == kFace;
                    });
  EXPECT_TRUE(drawn) << "the prompt is not shown in front";
  EXPECT_EQ(PixelAt(shot, prompt->x - 5, prompt->y + prompt->height + 5), kSaverBackground);
  EXPECT_TRUE(ConvertPicture(shot, kPromptPicture));

  ASSERT_TRUE(SendKeys(kDescription, "type zywyeg"));
  ASSERT_TRUE(SendKeys(kDescription, "key Return"));
  std::optional<int> code = run.Exit(kPatience);
  ASSERT_TRUE(code) << "the saver still runs after the password";
  EXPECT_EQ(*code, 0) << scratch.Read("errors.txt");
  EXPECT_EQ(scratch.Read("errors.txt"), "");
}

}  // namespace
