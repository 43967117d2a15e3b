// The colour dialog: the 48 basic colours and the 16 custom colours as two grids of swatches
// that the dialog draws itself, one selection across both grids, OK and Cancel.
#include <algorithm>
#include <array>

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/internal/templates.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/internal/control_base.h"

namespace win {

namespace {

using platform::commdlg::kBasicColorsId;
using platform::commdlg::kCustomColorsId;

constexpr char kGridClass[] = "CommDlgColorGrid";
constexpr int kColumns = 8;
constexpr int kBasicCount = 48;
constexpr int kCustomCount = 16;

// The classic basic colours, row by row.
constexpr std::array<COLORREF, kBasicCount> kBasicColors = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// One run of the dialog: its owner, the colours of both grids (basic first, then custom), the
// selected swatch and, per grid, the swatch the arrow keys move from. The dialog's GWLP_USERDATA
// points at it, so that its grids find it.
struct ColorChoice {
  // Null when the caller names no owner; the dialog is then centred over the screen.
  HWND owner;
  // Indices 0 to 47 are the basic colours and 48 to 63 the custom ones. Selection and cursors use
  // these shared indices, not cell numbers within a grid.
  std::array<COLORREF, kBasicCount + kCustomCount> colors{};
  // -1 while nothing is selected; OK then leaves the caller's colour alone.
  int selected = -1;
  std::array<int, 2> cursor = {0, kBasicCount};

  // Selects a swatch and moves the cursor of the grid that holds it. The other grid's cursor
  // stays, so its arrow keys resume where they left off: Choose(50) sets cursor[1] to 50 and
  // leaves cursor[0].
  void Choose(int index);
};

// The swatches one grid control shows.
struct Grid {
  int first;
  int count;
  int Rows() const { return count / kColumns; }
  bool Holds(int index) const { return index >= first && index < first + count; }
};

// In the order GridIndex returns and ColorChoice::cursor uses. The second grid starts where the
// first ends, so each index belongs to exactly one grid.
constexpr Grid kGrids[] = {{0, kBasicCount}, {kBasicCount, kCustomCount}};

// A control id other than the custom grid's counts as the basic grid.
std::size_t GridIndex(HWND grid) {
  return GetDlgCtrlID(grid) == kCustomColorsId ? 1 : 0;
}

// Null until the dialog has handled WM_INITDIALOG, so callers must expect messages that arrive
// before then.
ColorChoice* ChoiceOf(HWND grid) {
  return reinterpret_cast<ColorChoice*>(GetWindowLongPtr(GetParent(grid), GWLP_USERDATA));
}

// Cells share the control's size evenly; what is left over is split around them.
RECT CellRect(HWND grid, int cell) {
  const Grid& g = kGrids[GridIndex(grid)];
  RECT client;
  GetClientRect(grid, &client);
  // Whole pixels per cell: a client 163 wide gives w = 20 with 3 left over, so the cells start at
  // x = 1. Cell 10 is column 2 of row 1, and its left edge is 1 + 2 * 20 = 41.
  int w = client.right / kColumns, h = client.bottom / g.Rows();
  int left = (client.right - w * kColumns) / 2 + (cell % kColumns) * w;
  int top = (client.bottom - h * g.Rows()) / 2 + (cell / kColumns) * h;
  return {left, top, left + w, top + h};
}

// The cell under a point of the control, or -1.
int CellAt(HWND grid, POINT p) {
  const Grid& g = kGrids[GridIndex(grid)];
  // Testing the rectangles that painting uses keeps clicks and swatches in step. A point in the
  // left-over margin hits no cell.
  for (int cell = 0; cell < g.count; ++cell) {
    RECT r = CellRect(grid, cell);
    if (PtInRect(&r, p)) return cell;
  }
  return -1;
}

void ColorChoice::Choose(int index) {
  selected = index;
  for (std::size_t i = 0; i < std::size(kGrids); ++i) {
    if (kGrids[i].Holds(index)) cursor[i] = index;
  }
}

// Both grids are repainted because the swatch that loses the selection may be in the other one. No
// erase is needed, as PaintGrid fills the whole client area.
void Select(HWND dialog, ColorChoice& choice, int index) {
  choice.Choose(index);
  InvalidateRect(GetDlgItem(dialog, kBasicColorsId), nullptr, FALSE);
  InvalidateRect(GetDlgItem(dialog, kCustomColorsId), nullptr, FALSE);
}

void FillWith(HDC dc, RECT r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  // The brush is made for this one call and must be deleted here, unlike the system colour brushes
  // used elsewhere, which are not ours to delete.
  DeleteObject(brush);
}

void FillWithSystemColor(HDC dc, int left, int top, int right, int bottom, int index) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, GetSysColorBrush(index));
}

// A swatch sits sunken in its cell; the selected one has a black frame around it, and the
// cursor cell of the grid with the focus a dotted one at the cell's edge.
void PaintCell(HDC dc, RECT cell, COLORREF color, bool selected, bool cursor) {
  FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
  RECT s = cell;
  // The 3 pixel margin holds the selection frame (2 pixels) and, outside it, the focus rectangle
  // (1 pixel). A thicker frame needs a wider margin.
  InflateRect(&s, -3, -3);
  FillWithSystemColor(dc, s.left, s.top, s.right, s.top + 1, COLOR_BTNSHADOW);
  FillWithSystemColor(dc, s.left, s.top, s.left + 1, s.bottom, COLOR_BTNSHADOW);
  FillWithSystemColor(dc, s.left + 1, s.bottom - 1, s.right, s.bottom, COLOR_BTNHIGHLIGHT);
  FillWithSystemColor(dc, s.right - 1, s.top + 1, s.right, s.bottom, COLOR_BTNHIGHLIGHT);
  RECT inside = s;
  InflateRect(&inside, -1, -1);
  // The top byte of a COLORREF is not part of its red, green and blue, and custom colours come
  // from the caller as they are, so it is masked off.
  FillWith(dc, inside, color & 0x00FFFFFF);
  if (selected) {
    RECT frame = s;
    // Two one-pixel frames, each a pixel further out than the last, grow from the swatch into the
    // margin without covering the colour.
    for (int i = 0; i < 2; ++i) {
      InflateRect(&frame, 1, 1);
      FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
  }
  if (cursor) DrawFocusRect(dc, &cell);
}

void PaintGrid(HWND grid, HDC dc, const ColorChoice& choice) {
  std::size_t which = GridIndex(grid);
  const Grid& g = kGrids[which];
  RECT client;
  GetClientRect(grid, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  bool focused = GetFocus() == grid;
  for (int cell = 0; cell < g.count; ++cell) {
    // Cell numbers start at 0 in each grid, while colours, selection and cursor use the shared
    // index: cell 2 of the custom grid is index 50.
    int index = g.first + cell;
    PaintCell(dc, CellRect(grid, cell), choice.colors[static_cast<std::size_t>(index)],
              index == choice.selected, focused && index == choice.cursor[which]);
  }
}

// The arrow keys move the selection within the grid, stopping at its edges.
void MoveSelection(HWND grid, ColorChoice& choice, int key) {
  std::size_t which = GridIndex(grid);
  const Grid& g = kGrids[which];
  int cell = choice.cursor[which] - g.first;
  int row = cell / kColumns, column = cell % kColumns;
  switch (key) {
    case VK_LEFT:
      column = std::max(column - 1, 0);
      break;
    case VK_RIGHT:
      column = std::min(column + 1, kColumns - 1);
      break;
    case VK_UP:
      row = std::max(row - 1, 0);
      break;
    case VK_DOWN:
      row = std::min(row + 1, g.Rows() - 1);
      break;
    default:
      // Other keys must leave before Select, or they would select the cursor's swatch.
      return;
  }
  Select(GetParent(grid), choice, g.first + row * kColumns + column);
}

LRESULT GridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
  ColorChoice* choice = ChoiceOf(grid);
  // Messages sent before the dialog has stored its ColorChoice get the default handling.
  if (!choice) return DefWindowProc(grid, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      // Asks the dialog manager for the arrow keys, which it would otherwise use to move between
      // controls.
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      // Claims the erase as done: PaintGrid covers the whole client area, and a separate erase
      // would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(grid, &paint);
      PaintGrid(grid, paint.hdc, *choice);
      EndPaint(grid, &paint);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The cursor cell is marked only while the grid has the focus, so both gaining and losing it
      // need a repaint.
      InvalidateRect(grid, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != grid) SetFocus(grid);
      int cell = CellAt(grid, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A click in the margin has taken the focus but leaves the selection as it was.
      if (cell < 0) return 0;
      HWND dialog = GetParent(grid);
      Select(dialog, *choice, kGrids[GridIndex(grid)].first + cell);
      // The swatch is selected before IDOK is sent, because that command ends the dialog with
      // whatever is selected then.
      if (message == WM_LBUTTONDBLCLK) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      return 0;
    }
    case WM_KEYDOWN:
      MoveSelection(grid, *choice, static_cast<int>(wParam));
      return 0;
    default:
      return DefWindowProc(grid, message, wParam, lParam);
  }
}

// The class outlives a run of the dialog, so later runs find it registered and must not register
// it again. CS_DBLCLKS is what makes the grid receive WM_LBUTTONDBLCLK.
bool RegisterGridClass() {
  WNDCLASS existing;
  if (GetClassInfo(0, kGridClass, &existing)) return true;
  WNDCLASS c;
  c.style = CS_DBLCLKS;
  c.lpfnWndProc = GridProc;
  c.hCursor = LoadCursor(0, IDC_ARROW);
  c.lpszClassName = kGridClass;
  return RegisterClass(&c) != 0;
}

// The dialog is centred over its owner (over the screen without one) and kept on the screen.
void CentreOverOwner(HWND dialog, HWND owner) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT screen = area;
  if (owner) GetWindowRect(owner, &area);
  RECT r;
  GetWindowRect(dialog, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // On a screen 1024 wide, an owner from 900 to 1100 and a dialog 300 wide give x = 850, clamped
  // to 724. The inner max keeps the upper limit from falling below 0, which std::clamp does not
  // allow; a dialog larger than the screen starts at 0.
  int x = std::clamp<int>((area.left + area.right - w) / 2, 0, std::max(0, screen.right - w));
  int y = std::clamp<int>((area.top + area.bottom - h) / 2, 0, std::max(0, screen.bottom - h));
  MoveWindow(dialog, x, y, w, h, FALSE);
}

LRESULT ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* choice = reinterpret_cast<ColorChoice*>(lParam);
      // Stored before SetFocus below, since the grid looks it up when the focus message arrives.
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      CentreOverOwner(dialog, choice->owner);
      // The focus starts in the grid that holds the selection.
      bool custom = kGrids[1].Holds(choice->selected);
      SetFocus(GetDlgItem(dialog, custom ? kCustomColorsId : kBasicColorsId));
      // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
      // focus to its own choice.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // The id becomes the result of DialogBoxParam, which is how ChooseColor tells OK from
        // Cancel.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Copies the colours into a ColorChoice, runs the dialog on it and takes the selected colour back.
// The caller's structure is written only after OK, and its custom colours are only read.
BOOL ChooseColor(CHOOSECOLOR* choose) {
  if (!choose || (choose->hwndOwner && !IsWindow(choose->hwndOwner))) return FALSE;
  const char* name = platform::commdlg::ColorDialogTemplate();
  if (!name || !RegisterGridClass()) return FALSE;
  ColorChoice choice;
  choice.owner = choose->hwndOwner;
  std::ranges::copy(kBasicColors, choice.colors.begin());
  auto custom = choice.colors.begin() + kBasicCount;
  if (choose->lpCustColors) {
    std::copy_n(choose->lpCustColors, kCustomCount, custom);
  } else {
    std::fill_n(custom, kCustomCount, RGB(255, 255, 255));
  }
  if (choose->Flags & CC_RGBINIT) {
    // The first match wins, so basic colours come before equal custom ones: white starts at index
    // 47 even when the custom grid is all white. A colour in neither grid leaves nothing selected.
    auto found = std::ranges::find(choice.colors, choose->rgbResult);
    if (found != choice.colors.end())
      choice.Choose(static_cast<int>(found - choice.colors.begin()));
  }
  // The dialog keeps a pointer to the local choice, which holds because this call returns only
  // when the dialog has ended.
  int result = DialogBoxParam(choose->hInstance, name, choose->hwndOwner, ColorDialogProc,
                              reinterpret_cast<LPARAM>(&choice));
  if (result != IDOK) return FALSE;
  if (choice.selected >= 0) {
    choose->rgbResult = choice.colors[static_cast<std::size_t>(choice.selected)];
  }
  return TRUE;
}

}  // namespace win
