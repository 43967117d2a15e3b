// The colour dialog: the swatches it shows, the first selection, choosing by mouse and keyboard,
// cancelling, modality, failures and a picture of it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/internal/templates.h"
#include "tests/platform/commdlg/common_dialog_fixture.h"

namespace {

using namespace win;
using platform::commdlg::kBasicColorsId;
using platform::commdlg::kCustomColorsId;

// Swatches are numbered through both grids: 0 to 47 are the basic colours, 48 to 63 the custom
// ones.
constexpr int kBasic = 48;
constexpr int kAll = 64;

// Custom colours as a program fills them: small values, red in the low byte.
constexpr std::array<COLORREF, 16> kCustom = {
    RGB(10, 20, 0), RGB(30, 40, 0), RGB(50, 60, 0), RGB(70, 80, 0), RGB(90, 100, 0), RGB(110, 5, 0),
    RGB(1, 120, 0), RGB(2, 3, 0),   RGB(4, 5, 0),   RGB(6, 7, 0),   RGB(8, 9, 0),    RGB(11, 12, 0),
    RGB(13, 14, 0), RGB(15, 16, 0), RGB(17, 18, 0), RGB(19, 20, 0),
};

// The helpers find the dialog as the active window, so they work only from a probe that runs while
// ChooseColor is in its modal loop.
class ChooseColorTest : public vistrel_test::CommonDialogTest {
 protected:
  // A swatch's cell in screen coordinates: the grids share their width and height evenly among
  // 8 columns and their rows, what is left over split around them.
  static RECT Cell(int index) {
    HWND dialog = GetActiveWindow();
    bool custom = index >= kBasic;
    HWND grid = GetDlgItem(dialog, custom ? kCustomColorsId : kBasicColorsId);
    // Back to a number within its own grid: swatch 51 is cell 3 of the custom grid.
    int cell = custom ? index - kBasic : index;
    int rows = custom ? 2 : 6;
    RECT client;
    GetClientRect(grid, &client);
    // Whole pixels only. A client width of 203 gives cells of 25 and leaves 3 over, so the first
    // column starts at 1.
    int w = client.right / 8, h = client.bottom / rows;
    // Cells run row by row: cell 29 lies in column 29 % 8 = 5 and row 29 / 8 = 3, both counted
    // from 0.
    POINT origin{(client.right - w * 8) / 2 + cell % 8 * w,
                 (client.bottom - h * rows) / 2 + cell / 8 * h};
    ClientToScreen(grid, &origin);
    return {origin.x, origin.y, origin.x + w, origin.y + h};
  }
  static POINT CellCentre(int index) {
    RECT r = Cell(index);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // What the screen shows of each swatch: its colour and whether a black frame surrounds it.
  struct Swatches {
    std::vector<COLORREF> colors;
    // Numbers of the framed swatches in rising order; a single selection gives at most one.
    std::vector<int> framed;
  };
  static Swatches Look() {
    // Composed without the cursor, which would otherwise cover the centre of a swatch that has
    // just been clicked.
    auto screen = platform::ComposeScreen(platform::WithCursor::No);
    auto pixel = [&](int x, int y) {
      std::uint32_t p = screen.Row(y)[x];
      // The screen keeps red in bits 16 to 23, a COLORREF in its low byte, so the channels are
      // taken apart and put together again.
      return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    Swatches seen;
    for (int i = 0; i < kAll; ++i) {
      RECT r = Cell(i);
      POINT c = CellCentre(i);
      seen.colors.push_back(pixel(c.x, c.y));
      // The frame lies one and two pixels inside the cell, on every side.
      bool framed = pixel(r.left + 2, c.y) == 0 && pixel(r.right - 3, c.y) == 0 &&
                    pixel(c.x, r.top + 1) == 0 && pixel(c.x, r.bottom - 2) == 0;
      // All four sides must be black, so that a neighbour's edge or a single dark line does not
      // count as a frame. The right edge is exclusive: the last pixel is right - 1, and right - 3
      // is two inside it.
      if (framed) seen.framed.push_back(i);
    }
    return seen;
  }

  // Runs the dialog with the given start; the probes are set up before.
  BOOL Run(CHOOSECOLOR& cc) {
    // A copy, because the structure takes a pointer to colours that may be changed. It lives only
    // until Run returns, and each call of Run sets the pointer anew.
    std::array<COLORREF, 16> custom = kCustom;
    cc.lpCustColors = custom.data();
    return ChooseColor(&cc);
  }
};

TEST_F(ChooseColorTest, ShowsTheBasicAndCustomColoursAndFramesTheStartColour) {
  struct Case {
    const char* what;
    DWORD flags;
    COLORREF start;
    std::vector<int> framed;
  };
  // RGB(0, 0, 160) is swatch 29. RGB(64, 0, 64) stands in the grid twice, and the one with the
  // lower number gets the frame. Without CC_RGBINIT the start colour is ignored, even though the
  // grid has it.
  const Case cases[] = {
      {"a basic colour", CC_RGBINIT, RGB(0, 0, 160), {29}},
      {"the first of a colour shown twice", CC_RGBINIT, RGB(64, 0, 64), {38}},
      {"a custom colour", CC_RGBINIT, kCustom[5], {kBasic + 5}},
      {"a colour not shown", CC_RGBINIT, RGB(1, 2, 3), {}},
      {"no CC_RGBINIT", 0, RGB(0, 0, 160), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Enter comes at 20, after the probe at 10 has looked at the untouched dialog.
    Start("at 20 key enter\n");
    // Stays empty if the probe never runs, which the ASSERT_TRUE below catches before the value is
    // read.
    std::optional<Swatches> seen;
    AtTime(10, [&] { seen = Look(); });
    CHOOSECOLOR cc;
    cc.Flags = c.flags;
    cc.rgbResult = c.start;
    EXPECT_TRUE(Run(cc));
    // Holds for the cases without a selection too: with nothing framed, OK leaves rgbResult as it
    // was.
    EXPECT_EQ(cc.rgbResult, c.start) << "OK gives the selected colour, or leaves it";
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->framed, c.framed);
    EXPECT_EQ(seen->colors[0], RGB(255, 128, 128));
    EXPECT_EQ(seen->colors[8], RGB(255, 0, 0));
    EXPECT_EQ(seen->colors[29], RGB(0, 0, 160));
    EXPECT_EQ(seen->colors[40], RGB(0, 0, 0));
    EXPECT_EQ(seen->colors[45], RGB(192, 192, 192));
    EXPECT_EQ(seen->colors[47], RGB(255, 255, 255));
    EXPECT_EQ(std::vector<COLORREF>(seen->colors.begin() + kBasic, seen->colors.end()),
              std::vector<COLORREF>(kCustom.begin(), kCustom.end()));
  }
}

TEST_F(ChooseColorTest, AClickSelectsAndOkReturnsIt) {
  std::vector<int> framed;
  AtTime(10, [] { ClickAt(CellCentre(28)); });
  AtTime(20, [&] {
    // Look comes before the click: ClickAt only queues input, which the modal loop takes once the
    // probe has returned. The effect of this click is seen at 30.
    framed = Look().framed;
    ClickAt(CellCentre(kBasic + 3));
  });
  AtTime(30, [&] {
    std::vector<int> now = Look().framed;
    // Both looks are joined into one list. If the basic swatch kept its frame after the click in
    // the custom grid, 28 would appear a second time.
    framed.insert(framed.end(), now.begin(), now.end());
    ClickControl(IDOK);
  });
  CHOOSECOLOR cc;
  cc.Flags = CC_RGBINIT;
  cc.rgbResult = RGB(255, 0, 0);
  EXPECT_TRUE(Run(cc));
  EXPECT_EQ(cc.rgbResult, kCustom[3]);
  EXPECT_EQ(framed, (std::vector<int>{28, kBasic + 3})) << "one selection across both grids";
}

TEST_F(ChooseColorTest, ADoubleClickSelectsAndEndsWithOk) {
  // Cell 10 is the third of the second row. No OK is clicked, so Run returns only because the
  // second click ends the dialog.
  AtTime(10, [] { ClickAt(CellCentre(10), 2); });
  CHOOSECOLOR cc;
  EXPECT_TRUE(Run(cc));
  EXPECT_EQ(cc.rgbResult, RGB(128, 255, 0));
}

TEST_F(ChooseColorTest, ArrowKeysMoveTheSelectionWithinAGrid) {
  struct Case {
    const char* keys;
    COLORREF result;
  };
  // From the red swatch, second row, first column.
  const Case cases[] = {
      {"right down", RGB(255, 128, 64)},
      {"left up up", RGB(255, 128, 128)},
      {"down down down down down", RGB(0, 0, 0)},
      {"right right right right right right right right", RGB(255, 0, 255)},
      {"tab right", kCustom[1]},
      {"tab down right", kCustom[9]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string script;
    int at = 10;
    std::string keys = c.keys;
    // Cuts the names at the spaces. For "right down" the first end is 5 and the next start 6; then
    // find gives npos, min turns it into the length 10, and start becomes 11, which ends the loop.
    // The script presses right at 10, down at 20 and enter at 30.
    for (std::size_t start = 0; start < keys.size();) {
      std::size_t end = std::min(keys.find(' ', start), keys.size());
      script += "at " + std::to_string(at) + " key " + keys.substr(start, end - start) + "\n";
      at += 10;
      start = end + 1;
    }
    script += "at " + std::to_string(at) + " key enter\n";
    Start(script);
    CHOOSECOLOR cc;
    cc.Flags = CC_RGBINIT;
    cc.rgbResult = RGB(255, 0, 0);
    EXPECT_TRUE(Run(cc));
    EXPECT_EQ(cc.rgbResult, c.result);
  }
}

TEST_F(ChooseColorTest, CancelEscapeAndClosingKeepTheColour) {
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"Cancel", [] { ClickControl(IDCANCEL); }},
      {"Escape", [] { platform::HostKey(VK_ESCAPE, platform::Press::Down); }},
      {"closing", [] { platform::HostCloseRequest(GetActiveWindow()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start("");
    // Selects another colour first, so that a dialog which wrote its selection back on cancelling
    // would be noticed.
    AtTime(10, [] { ClickAt(CellCentre(3)); });
    AtTime(20, c.end);
    // Taken after Start, which sets up a fresh platform for each case.
    std::size_t windows = HandleTable::Get().LiveCount(HandleKind::Window);
    CHOOSECOLOR cc;
    cc.Flags = CC_RGBINIT;
    cc.rgbResult = RGB(1, 2, 3);
    EXPECT_FALSE(Run(cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), windows) << "the dialog is gone";
  }
}

TEST_F(ChooseColorTest, TheOwnerIsDisabledMeanwhileAndTheDialogCentredOverIt) {
  HWND owner = Owner();
  bool ownerEnabled = true;
  std::string title;
  RECT dialog{}, ownerRect{};
  bool defineEnabled = true;
  // Everything about the open dialog is recorded here, as its window is gone once Run returns.
  AtTime(10, [&] {
    HWND d = GetActiveWindow();
    ownerEnabled = IsWindowEnabled(owner);
    title = Text(d);
    GetWindowRect(d, &dialog);
    GetWindowRect(owner, &ownerRect);
    defineEnabled = IsWindowEnabled(GetDlgItem(d, platform::commdlg::kDefineCustomColorsId));
    Picture("choose_color.png");
    ClickControl(IDOK);
  });
  CHOOSECOLOR cc;
  cc.hwndOwner = owner;
  cc.Flags = CC_RGBINIT;
  cc.rgbResult = RGB(0, 128, 128);
  EXPECT_TRUE(Run(cc));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(title, "Color");
  EXPECT_FALSE(defineEnabled);
  // Left plus right is twice the centre, so a difference of 1 allows for half a pixel lost in
  // rounding.
  EXPECT_NEAR(dialog.left + dialog.right, ownerRect.left + ownerRect.right, 1);
  EXPECT_NEAR(dialog.top + dialog.bottom, ownerRect.top + ownerRect.bottom, 1);
}

TEST_F(ChooseColorTest, BadArgumentsGiveFalse) {
  EXPECT_FALSE(ChooseColor(nullptr));
  CHOOSECOLOR cc;
  cc.hwndOwner = HWND{12345};
  cc.rgbResult = RGB(1, 2, 3);
  EXPECT_FALSE(ChooseColor(&cc)) << "an owner that is not a window";
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  // The test makes no window of its own, so a count above one would mean that a refused call left
  // something behind.
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 1u);
}

TEST_F(ChooseColorTest, NothingIsLeftBehind) {
  // The first run makes what lives for the whole run (stock objects, cursors, the fonts' cache).
  Start("at 10 key right\nat 20 key enter\nat 110 key right\nat 120 key tab\nat 130 key enter\n");
  // One script serves both runs: the keys up to 20 end the first, those from 110 on belong to the
  // second, which also visits the custom grid.
  CHOOSECOLOR cc;
  EXPECT_TRUE(Run(cc));
  std::vector<std::size_t> before = LiveCounts();
  EXPECT_TRUE(Run(cc));
  EXPECT_EQ(LiveCounts(), before);
}

TEST_F(ChooseColorTest, WithoutCustomColoursTheirSwatchesAreWhite) {
  std::vector<COLORREF> custom;
  AtTime(10, [&] {
    std::vector<COLORREF> all = Look().colors;
    custom.assign(all.begin() + kBasic, all.end());
    ClickControl(IDOK);
  });
  CHOOSECOLOR cc;
  // Called directly, because Run would supply custom colours.
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(custom, std::vector<COLORREF>(16, RGB(255, 255, 255)));
}

}  // namespace
