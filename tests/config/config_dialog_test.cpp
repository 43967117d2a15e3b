// The configuration and Image Options dialogs as the program makes them, in this process: where
// they and their controls are in pixels, the class of the configuration dialog, its list, and the
// options it writes when it goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/config_dialog.h"
#include "config/image_options_dialog.h"
#include "config/setup_dialog.h"
#include "data/image_entry.h"
#include "data/settings_store.h"
#include "dialogs/centered_dialogs.h"
#include "platform/framework/framework.h"
#include "platform/user/dialogs.h"
#include "platform/user/host_input.h"
#include "platform/user/resource_script.h"
#include "state/app_state.h"
#include "state/config_state.h"
#include "tests/config/config_fixture.h"
#include "tests/config/window_dump.h"

namespace {

using namespace win;
using vistrel::AppState;
using vistrel::ConfigState;
using vistrel::testing::ConfigScreen;
using vistrel::testing::DumpedWindow;
using vistrel::testing::ParseWindowDump;
using vistrel::testing::ScratchDirectory;

// The dialog base units of a dialog's font, found as Windows finds them: the average width of
// the alphabet and the font's height.
SIZE BaseUnits(HWND dialog) {
  // WM_GETFONT gives the font the dialog really uses, and the measuring needs it selected into the
  // DC. The old one is put back before the release, so the DC does not keep the dialog's font.
  auto font = HandleFromParam<HFONT>(static_cast<WPARAM>(SendMessage(dialog, WM_GETFONT, 0, 0)));
  HDC dc = GetDC(dialog);
  HGDIOBJ previous = SelectObject(dc, font);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent;
  GetTextExtentPoint(dc, alphabet, 52, &extent);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);
  // The width of the 52 letters divided by 52 and rounded to nearest: 338 / 26 = 13, and (13 + 1)
  // / 2 = 7 for an average of 6.5.
  return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Turns template units into pixels, rounded to nearest: with base 6 and per 4, 7 units are (42 +
// 2) / 4 = 11. Callers pass 4 for widths and 8 for heights, as dialog units are quarters of the
// average character width and eighths of the character height.
int Pixels(int units, int base, int per) {
  return (units * base + per / 2) / per;
}

// The dialog's window and its controls, each where the template puts it in pixels of the
// dialog's font, with the dialog at the centred place for its client area.
void ExpectLayout(HWND dialog, const char* templateName, bool caption) {
  // A failed ASSERT leaves this function but not the calling test, which goes on with its next
  // statement.
  auto t = platform::LoadDialogTemplate(templateName);
  ASSERT_TRUE(t) << t.error();
  SIZE base = BaseUnits(dialog);
  int w = Pixels(t->cx, base.cx, 4), h = Pixels(t->cy, base.cy, 8);
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  // The middle lies at 1/2.3 of the height, about 43 percent from the top: 768 / 2.3 = 333.9 gives
  // 334.
  int middle = static_cast<int>(std::lround(screenH / 2.3));
  RECT window;
  GetWindowRect(dialog, &window);
  int frame = GetSystemMetrics(SM_CXDLGFRAME), bar = caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // The client size is what gets centred; the frame and caption are then added at the right and
  // bottom without moving the corner. The whole window therefore sits slightly right of and below
  // that middle.
  EXPECT_EQ(window, (RECT{screenW / 2 - w / 2, middle - h / 2, screenW / 2 - w / 2 + w + 2 * frame,
                          middle - h / 2 + h + 2 * frame + bar}));
  POINT origin{};
  ClientToScreen(dialog, &origin);
  auto dump = ParseWindowDump(platform::WindowTreeJson());
  ASSERT_TRUE(dump) << dump.error();
  char title[256];
  GetWindowText(dialog, title, sizeof title);
  const DumpedWindow* shown = dump->Find(title);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->children.size(), t->items.size());
  // Controls are paired with template items by position, so the dump has to list the children in
  // template order; the id check reports a mismatch.
  for (std::size_t i = 0; i < t->items.size(); ++i) {
    const platform::DialogItemTemplate& item = t->items[i];
    const DumpedWindow& control = shown->children[i];
    SCOPED_TRACE(item.id);
    EXPECT_EQ(control.id, item.id);
    int left = origin.x + Pixels(item.x, base.cx, 4), top = origin.y + Pixels(item.y, base.cy, 8);
    // Position and size are rounded separately and then added: at base 6, x = 1 and cx = 1 end at
    // 2 + 2 = 4, whereas converting the sum at once would give 3.
    std::array<int, 4> want{left, top, left + Pixels(item.cx, base.cx, 4),
                            top + Pixels(item.cy, base.cy, 8)};
    std::array<int, 4> got = control.rect;
    if (control.className == "ListBox") {
      // A list box shows whole rows: it may end above its template height.
      EXPECT_LE(got[3], want[3]);
      // The bottom edge has been checked by now, so it is levelled to let the comparison below
      // judge the other three.
      got[3] = want[3];
    }
    EXPECT_EQ(got, want);
  }
}

class ConfigDialogTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(ConfigDialogTest, TheConfigurationDialogSitsAtFortyThreePercentOfTheScreen) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ConfigScreen screen(w, h, scratch);
    vistrel::ConfigDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Create records the screen size, and the placement checked below depends on it.
    EXPECT_EQ(ConfigState().screenWidth, w);
    EXPECT_EQ(ConfigState().screenHeight, h);
    ExpectLayout(dialog.hwnd(), "ConfigDialog", false);
  }
}

TEST_F(ConfigDialogTest, TheImageOptionsDialogIsCentredByTheSameRule) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ConfigScreen screen(w, h, scratch);
    AppState().imageList[1] = "/pics/a.bmp,1,2,3,4,5,Flip";
    AppState().entryCount = 1;
    AppState().nextEntry = 1;
    vistrel::ConfigDialog config;
    ASSERT_TRUE(config.Create());
    vistrel::ImageOptionsDialog options(&config);
    ASSERT_TRUE(options.Create());
    ExpectLayout(options.hwnd(), "ImageSettings", true);
  }
}

TEST_F(ConfigDialogTest, CenteringFollowsTheRuleForAnyClientArea) {
  struct Case {
    int screenW, screenH, w, h, x, y;
  };
  // x is half the screen width minus half the client width, both cut to whole numbers: 400 - 301 /
  // 2 = 250. An area that is too tall is not pushed back onto the screen: 209 - 480 / 2 = -31.
  const Case cases[] = {
      {640, 480, 420, 240, 110, 89},   // 480 / 2.3 = 208.7 rounds to 209
      {800, 600, 300, 201, 250, 161},  // 600 / 2.3 = 260.87: the middle at 261
      {800, 600, 301, 200, 250, 161}, {1024, 768, 100, 100, 462, 284},  // 768 / 2.3 = 333.9
      {640, 480, 640, 480, 0, -31},
  };
  ConfigScreen screen(640, 480, scratch);
  for (const Case& c : cases) {
    // The screen itself stays 640x480 while these two fields change, so the expected values hold
    // only if CenteredOrigin reads the record.
    ConfigState().screenWidth = static_cast<std::int16_t>(c.screenW);
    ConfigState().screenHeight = static_cast<std::int16_t>(c.screenH);
    POINT origin = vistrel::CenteredOrigin(c.w, c.h);
    EXPECT_EQ(origin, (POINT{c.x, c.y}))
        << c.screenW << "x" << c.screenH << ", " << c.w << "x" << c.h;
  }
}

TEST_F(ConfigDialogTest, TheDeleteQuestionIsCentredToo) {
  ConfigScreen screen(800, 600, scratch);
  // No configuration dialog opens here to record the size, so the test does it.
  ConfigState().screenWidth = 800;
  ConfigState().screenHeight = 600;
  vistrel::CenteredDialog confirm(nullptr, "ConfirmDelete");
  ASSERT_TRUE(confirm.Create());
  ExpectLayout(confirm.hwnd(), "ConfirmDelete", true);
}

TEST_F(ConfigDialogTest, AFileDialogTitleIsUsedOnceAndTheDialogIsCentred) {
  ConfigScreen screen(640, 480, scratch);
  ConfigState().screenWidth = 640;
  ConfigState().screenHeight = 480;
  ConfigState().fileDialogCaption = "Pick one";
  std::vector<std::string> titles;
  // The first dialog takes the caption and clears it; the second then falls back to its standard
  // title.
  for (int i = 0; i < 2; ++i) {
    vistrel::FileNameBuffer buffer{};
    std::string pattern = scratch.Path("*.bmp");
    // string::copy adds no terminator; the zeroed buffer supplies it, and the last byte stays free
    // for it.
    pattern.copy(buffer.data(), buffer.size() - 1);
    vistrel::CenteredFileDialog dialog(nullptr, vistrel::CenteredFileDialog::Kind::Open, buffer);
    ASSERT_TRUE(dialog.Create());
    char title[64];
    GetWindowText(dialog.hwnd(), title, sizeof title);
    titles.push_back(title);
    RECT window, client;
    GetWindowRect(dialog.hwnd(), &window);
    GetClientRect(dialog.hwnd(), &client);
    EXPECT_EQ(window.left, 320 - client.right / 2);
    EXPECT_EQ(window.top, 209 - client.bottom / 2);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Pick one", "File Open"}));
  EXPECT_EQ(ConfigState().fileDialogCaption, "");
}

TEST_F(ConfigDialogTest, TheDialogHasItsOwnClassWithTheProgramIconAndAppearsShown) {
  ConfigScreen screen(640, 480, scratch);
  // Hidden at first, so that the SW_SHOW checked at the end must come from the dialog.
  framework::Application::CmdShow() = SW_HIDE;
  AppState().mode = vistrel::SaverMode::Configure;
  vistrel::ConfigDialog dialog;
  // The constructor alone has changed the mode; Create has not run yet.
  EXPECT_EQ(AppState().mode, vistrel::SaverMode::Saver) << "closing it ends the program";
  ASSERT_TRUE(dialog.Create());
  char name[64];
  GetClassName(dialog.hwnd(), name, sizeof name);
  EXPECT_STREQ(name, "VistrelDialog");
  WNDCLASS wndClass;
  ASSERT_TRUE(GetClassInfo(0, "VistrelDialog", &wndClass));
  EXPECT_EQ(wndClass.hIcon, LoadIcon(0, "A"));
  EXPECT_EQ(framework::Application::CmdShow(), SW_SHOW);
}

TEST_F(ConfigDialogTest, TheListShowsTheAddRowAndEachEntrysPath) {
  ConfigScreen screen(640, 480, scratch);
  AppState().imageList[1] = "/pics/cat.bmp,192,192,192,10,10,Flip";
  // An entry without a comma has no path to show, yet it keeps an empty row. Row n thus stays
  // entry n, with the add row at 0.
  AppState().imageList[2] = "no comma at all";
  AppState().imageList[3] = "/films/dog.avi,0,0,0,5,0";
  AppState().entryCount = 3;
  vistrel::ConfigDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto dump = ParseWindowDump(platform::WindowTreeJson());
  ASSERT_TRUE(dump);
  const DumpedWindow* list = dump->Find("Vistrel Configuration")->Child(501);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->rows, (std::vector<std::string>{"<Click here to add an image to the list>",
                                                  "/pics/cat.bmp", "", "/films/dog.avi"}));
  EXPECT_EQ(list->selection, -1);
}

TEST_F(ConfigDialogTest, GoingAwayWritesBothOptionsAndReleasesItsDrawingResources) {
  struct Case {
    bool makeSetup, storeFiles;
    const char* makeSetupText;
    const char* storeText;
  };
  // The two options get opposite values in both cases, so a mix-up of their keys would show.
  for (Case c : {Case{false, true, "0", "1"}, Case{true, false, "1", "0"}}) {
    ConfigScreen screen(640, 480, scratch);
    // The counts are taken with the screen already up, so that what it holds is not blamed on the
    // dialog.
    std::size_t pens = HandleTable::Get().LiveCount(HandleKind::Pen);
    std::size_t bitmaps = HandleTable::Get().LiveCount(HandleKind::Bitmap);
    {
      vistrel::ConfigDialog dialog;
      ASSERT_TRUE(dialog.Create());
      EXPECT_TRUE(ConfigState().framePen);
      EXPECT_TRUE(ConfigState().LogoBitmap);
      // Changed after Create, so the stored texts show the values at the time of Destroy.
      AppState().makeSetup = c.makeSetup;
      AppState().storeFiles = c.storeFiles;
      dialog.Destroy();
    }
    EXPECT_EQ(vistrel::ReadSettingText(vistrel::kMakeSetup), c.makeSetupText);
    EXPECT_EQ(vistrel::ReadSettingText(vistrel::kStoreBitmaps), c.storeText);
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Pen), pens);
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Bitmap), bitmaps);
    EXPECT_EQ(HandleTable::Get().MisuseCount(), 0u);
  }
}

TEST_F(ConfigDialogTest, TheSetupDialogOfAGeneratedSaverStaysWhereItsTemplatePutsIt) {
  ConfigScreen screen(800, 600, scratch);
  framework::Application::CmdShow() = SW_HIDE;
  AppState().mode = vistrel::SaverMode::Configure;
  AppState().saverDescription = "My Pictures";
  vistrel::SetupDialog dialog;
  EXPECT_EQ(AppState().mode, vistrel::SaverMode::Saver) << "closing it ends the program";
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(framework::Application::CmdShow(), SW_SHOW);
  EXPECT_EQ(ConfigState().screenWidth, 800);
  EXPECT_EQ(ConfigState().screenHeight, 600);
  auto t = platform::LoadDialogTemplate("CorpDialog");
  ASSERT_TRUE(t) << t.error();
  SIZE base = BaseUnits(dialog.hwnd());
  // The template places the client area; the frame and caption bar go around it.
  POINT origin{};
  ClientToScreen(dialog.hwnd(), &origin);
  // Unlike in the centred dialogs, the client corner comes from the template's own x and y,
  // whatever screen size was recorded.
  EXPECT_EQ(origin, (POINT{Pixels(t->x, base.cx, 4), Pixels(t->y, base.cy, 8)}));
  HWND description = GetDlgItem(dialog.hwnd(), 105);
  EXPECT_TRUE(GetWindowLongPtr(description, GWL_STYLE) & SS_CENTER) << "centred in its line";
  char text[64];
  GetWindowText(description, text, sizeof text);
  EXPECT_STREQ(text, "My Pictures");
}

}  // namespace
