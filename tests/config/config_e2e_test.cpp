// The configuration dialog in real windows on the X display: it comes up where the centring rule
// puts it, and clicks sent by xdotool add a picture through the file and colour dialogs. Pictures
// of both dialogs go into the build tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config_dialog.h"
#include "config/image_options_dialog.h"
#include "dialogs/centered_dialogs.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "tests/config/config_fixture.h"
#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"
#include "tests/saver/program_run.h"

namespace {

using namespace vistrel::testing;

const std::string kConfigPicture = VISTREL_BINARY_DIR "/e2e-config-dialog.png";
const std::string kOptionsPicture = VISTREL_BINARY_DIR "/e2e-image-options.png";
constexpr char kConfigTitle[] = "Vistrel Configuration";
constexpr std::uint32_t kFace = 0xC0C0C0, kActiveCaption = 0x000080;
constexpr char kOptionsTitle[] = "Image Options";
// xdotool matches titles as regular expressions: a dot stands for each bracket.
constexpr char kFileTitlePattern[] = "Select a .BMP .image. or .AVI .movie. file...";

// Where the program's windows and the controls the test clicks are, found on dialogs made in
// this process, on a headless screen of the X screen's size, as the program makes them.
struct Layout {
  Geometry config;  // the configuration dialog's window
  Offset addRow;    // the list's first row
  Offset exit;
  Offset ok;         // of the Image Options dialog
  Offset firstFile;  // of the file dialog
  Offset fileOk;
};

Layout Measure(const Geometry& screen, const std::string& picturesPattern) {
  ScratchDirectory scratch;
  ConfigScreen here(screen.width, screen.height, scratch);
  Layout layout;
  vistrel::ConfigDialog config;
  EXPECT_TRUE(config.Create());
  win::RECT r;
  win::GetWindowRect(config.hwnd(), &r);
  layout.config = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  win::HWND list = win::GetDlgItem(config.hwnd(), 501);
  win::GetWindowRect(list, &r);
  int row = static_cast<int>(win::SendMessage(list, win::LB_GETITEMHEIGHT, 0, 0));
  layout.addRow = {r.left + 20 - layout.config.x, r.top + 1 + row / 2 - layout.config.y};
  layout.exit = CentreOf(win::GetDlgItem(config.hwnd(), 2), config.hwnd());

  vistrel::ImageOptionsDialog options(&config);
  EXPECT_TRUE(options.Create());
  layout.ok = CentreOf(win::GetDlgItem(options.hwnd(), 1), options.hwnd());

  vistrel::FileNameBuffer buffer{};
  picturesPattern.copy(buffer.data(), buffer.size() - 1);
  vistrel::CenteredFileDialog files(nullptr, vistrel::CenteredFileDialog::Kind::Open, buffer);
  EXPECT_TRUE(files.Create());
  win::HWND fileList = win::GetDlgItem(files.hwnd(), framework::FileDialog::kFilesId);
  win::GetWindowRect(fileList, &r);
  win::RECT d;
  win::GetWindowRect(files.hwnd(), &d);
  row = static_cast<int>(win::SendMessage(fileList, win::LB_GETITEMHEIGHT, 0, 0));
  layout.firstFile = {r.left + 20 - d.left, r.top + 1 + row / 2 - d.top};
  layout.fileOk = CentreOf(win::GetDlgItem(files.hwnd(), win::IDOK), files.hwnd());
  return layout;
}

// Waits until the screen shows the colour at a point of the window.
bool WaitForColour(const Geometry& window, Offset at, std::uint32_t colour,
                   const std::string& scratchPicture) {
  return Poll([] {},
              [&] {
                return TakeScreenshot(scratchPicture) &&
                       PixelAt(scratchPicture, window.x + at.x, window.y + at.y) == colour;
              });
}

TEST(ConfigRealWindowTest, TheDialogComesUpByTheRuleAndClicksAddAPicture) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  ScratchDirectory scratch;
  std::string program = scratch.Path("vistrel.scr");
  std::filesystem::copy_file(kProgram, program);
  std::filesystem::create_directories(scratch.Path("pics"));
  std::filesystem::copy_file(VISTREL_BINARY_DIR "/resources/builtin_picture.bmp",
                             scratch.Path("pics/sunrise.bmp"));
  scratch.Write("CONTROL.INI",
                "[Screen Saver.Vistrel]\nimage1=/pics/a.bmp,0,0,0,5,0,Flip\n"
                "FileOpen=" +
                    scratch.Path("pics/") + "\n");

  DisplayTurn display;
  std::optional<Geometry> screen = display.Screen();
  ASSERT_TRUE(screen) << "the display " << std::getenv("DISPLAY") << " does not answer";
  Layout layout = Measure(*screen, scratch.Path("pics/*.bmp"));
  // The rule itself: centred across, the middle at the screen height divided by 2.3.
  int clientW = layout.config.width - 8, clientH = layout.config.height - 8;
  EXPECT_EQ(layout.config.x, screen->width / 2 - clientW / 2);
  EXPECT_EQ(layout.config.y, static_cast<int>(std::lround(screen->height / 2.3)) - clientH / 2);

  std::vector<std::string> env = PrivatePlaces(scratch);
  env.insert(env.end(), {"VISTREL_BACKEND=x11", kLeakChecks});
  ChildProcess run(program, {}, env, {"", "/dev/null", scratch.Path("errors.txt")});
  std::optional<Geometry> config = WaitForWindow(kConfigTitle);
  ASSERT_TRUE(config) << "no configuration dialog; the program said: "
                      << scratch.Read("errors.txt");
  EXPECT_EQ(*config, layout.config);
  std::string probe = scratch.Path("probe.png");
  EXPECT_TRUE(WaitForColour(*config, layout.exit, kFace, probe)) << "the dialog is drawn";
  EXPECT_TRUE(TakeWindowPicture(*config, kConfigPicture));

  ASSERT_TRUE(ClickAt(*config, layout.addRow));
  std::optional<Geometry> files = WaitForWindow(kFileTitlePattern);
  ASSERT_TRUE(files) << "no file dialog after a click on the add row";
  // A click on the file puts its name into the name field; OK takes it.
  ASSERT_TRUE(ClickAt(*files, layout.firstFile));
  ASSERT_TRUE(ClickAt(*files, layout.fileOk));
  ASSERT_TRUE(WaitForWindow("Color")) << "no colour dialog after the file";
  ASSERT_TRUE(SendKeys("Color", "key Right Return"));
  std::optional<Geometry> options = Poll([] {},
                                         [] -> std::optional<Geometry> {
                                           if (ShownWindow("Color")) return std::nullopt;
                                           return ShownWindow(kOptionsTitle);
                                         });
  ASSERT_TRUE(options) << "the options dialog does not come back";
  // The dialog that becomes active again gets the keyboard by itself, also without a window
  // manager and with the pointer over none of the program's windows: its caption turns active
  // and its OK takes a key.
  Offset caption{options->width - 10, 10};
  ASSERT_TRUE(Output("xdotool mousemove 1 1"));
  EXPECT_TRUE(WaitForColour(*options, caption, kActiveCaption, probe)) << "active again";
  EXPECT_TRUE(TakeWindowPicture(*options, kOptionsPicture));
  ASSERT_TRUE(SendKeys(kOptionsTitle, "key alt+o"));
  std::string added = "image2=" + scratch.Path("pics/sunrise.bmp") + ",128,128,0,10,10,,Floating";
  EXPECT_TRUE(
      Poll([] {}, [&] { return scratch.Read("CONTROL.INI").find(added) != std::string::npos; }))
      << scratch.Read("CONTROL.INI");
  ASSERT_TRUE(ClickAt(*config, layout.exit));
  EXPECT_EQ(run.Exit(kPatience), 0) << scratch.Read("errors.txt");
  EXPECT_NE(scratch.Read("CONTROL.INI").find("StoreBitmaps=1"), std::string::npos);
  EXPECT_EQ(scratch.Read("errors.txt"), "");
}

}  // namespace
