// "Save as New Screensaver" in real windows on the X display: a click on the button, the file
// dialog taken as it starts, a description typed into the description dialog, and the report.
// Pictures of both dialogs go into the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config_dialog.h"
#include "platform/user/dialogs.h"
#include "tests/config/config_fixture.h"
#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"
#include "tests/saver/program_run.h"

namespace {

using namespace vistrel::testing;

const std::string kNamePicture = VISTREL_BINARY_DIR "/e2e-name-saver.png";
const std::string kSavedPicture = VISTREL_BINARY_DIR "/e2e-saver-saved.png";
constexpr char kConfigTitle[] = "Vistrel Configuration";
constexpr char kSaveTitle[] = "File Save As";
constexpr char kNameTitle[] = "Vistrel";  // the running saver's description
// xdotool matches titles as regular expressions: a dot stands for the exclamation mark.
constexpr char kSavedTitle[] = "Screen Saver File Created.";
constexpr std::uint32_t kActiveCaption = 0x000080;

struct Layout {
  Geometry config;
  Offset save;
  Offset exit;
};

// Where the configuration dialog and its buttons are, found on a dialog made in this process on
// a headless screen of the X screen's size, as the program makes it.
Layout Measure(const Geometry& screen) {
  ScratchDirectory scratch;
  ConfigScreen here(screen.width, screen.height, scratch);
  vistrel::ConfigDialog config;
  EXPECT_TRUE(config.Create());
  win::RECT r;
  win::GetWindowRect(config.hwnd(), &r);
  return {{r.left, r.top, r.right - r.left, r.bottom - r.top},
          CentreOf(win::GetDlgItem(config.hwnd(), 105), config.hwnd()),
          CentreOf(win::GetDlgItem(config.hwnd(), 2), config.hwnd())};
}

// The picture of the window once it is active and two pictures in a row agree, so that what it
// draws after coming up is in it.
bool SettledPicture(const Geometry& window, const std::string& path) {
  std::string before = path + ".before.png";
  bool settled = Poll([] {},
                      [&] {
                        bool same = TakeWindowPicture(window, path) &&
                                    PixelAt(path, window.width - 10, 10) == kActiveCaption &&
                                    ReadWholeFile(path) == ReadWholeFile(before);
                        std::filesystem::copy_file(
                            path, before, std::filesystem::copy_options::overwrite_existing);
                        return same;
                      });
  std::filesystem::remove(before);
  return settled;
}

TEST(SaveRealWindowTest, ClicksSaveANewSaverThroughTheFileAndDescriptionDialogs) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  ScratchDirectory scratch;
  std::string program = scratch.Path("vistrel.scr");
  std::filesystem::copy_file(kProgram, program);
  std::filesystem::create_directories(scratch.Path("savers"));
  std::string picture = VISTREL_BINARY_DIR "/resources/builtin_picture.bmp";
  scratch.Write("CONTROL.INI",
                "[Screen Saver.Vistrel]\nimage1=" + picture +
                    ",0,0,0,5,0,Flip\nStoreBitmaps=1\nMakeSetup=0\nSaverDesc=Sunrise\nFileSave=" +
                    scratch.Path("savers/") + "\n");

  DisplayTurn display;
  std::optional<Geometry> screen = display.Screen();
  ASSERT_TRUE(screen) << "the display " << std::getenv("DISPLAY") << " does not answer";
  Layout layout = Measure(*screen);

  std::vector<std::string> env = PrivatePlaces(scratch);
  env.insert(env.end(), {"VISTREL_BACKEND=x11", kLeakChecks});
  ChildProcess run(program, {}, env, {"", "/dev/null", scratch.Path("errors.txt")});
  std::optional<Geometry> config = WaitForWindow(kConfigTitle);
  ASSERT_TRUE(config) << "no configuration dialog; the program said: "
                      << scratch.Read("errors.txt");
  ASSERT_TRUE(ClickAt(*config, layout.save));
  ASSERT_TRUE(WaitForWindow(kSaveTitle)) << "no file dialog after a click on Save";
  // The dialog starts on vstest.scr in the folder last saved to; Return takes it.
  ASSERT_TRUE(SendKeys(kSaveTitle, "key Return"));
  std::optional<Geometry> name = WaitForWindow(kNameTitle);
  ASSERT_TRUE(name) << "no description dialog after the file";
  // The field starts with the description last given; the typed text goes behind it.
  ASSERT_TRUE(SendKeys(kNameTitle, "key End type ' over the sea'"));
  EXPECT_TRUE(SettledPicture(*name, kNamePicture));
  ASSERT_TRUE(SendKeys(kNameTitle, "key Return"));
  std::optional<Geometry> saved = WaitForWindow(kSavedTitle);
  ASSERT_TRUE(saved) << "no report after the description; the program said: "
                     << scratch.Read("errors.txt");
  EXPECT_TRUE(SettledPicture(*saved, kSavedPicture));
  ASSERT_TRUE(SendKeys(kSavedTitle, "key Return"));

  ToolRun inspected = RunTool(scratch, {"inspect", scratch.Path("savers/vstest.scr")});
  EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
  EXPECT_NE(inspected.out.find("\"description\": \"Sunrise over the sea\""), std::string::npos)
      << inspected.out;
  EXPECT_NE(scratch.Read("CONTROL.INI").find("SaverDesc=Sunrise over the sea"), std::string::npos);

  ASSERT_TRUE(Poll([] {}, [] { return !ShownWindow(kSavedTitle); }));
  ASSERT_TRUE(ClickAt(*config, layout.exit));
  EXPECT_EQ(run.Exit(kPatience), 0) << scratch.Read("errors.txt");
  EXPECT_EQ(scratch.Read("errors.txt"), "");
}

}  // namespace
