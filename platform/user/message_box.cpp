// Message boxes: a modal dialog made from a template in code, with the text, an icon drawn by
// this platform and the buttons the flags ask for.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/internal/font_units.h"
#include "platform/user/controls.h"
#include "platform/user/internal/control_base.h"
#include "platform/user/internal/dialog_record.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/resources.h"

namespace win {

namespace {

// The icons, 32 x 32, and the signs on the round ones, in the text form of cursors and icons.
constexpr char kStopArt[] = R"art(32 32 0 0
K 000000
W FFFFFF
R FF0000
-
.........KKKKKKKKKKKKKK.........
........KWWWWWWWWWWWWWWK........
.......KWRRRRRRRRRRRRRRWK.......
......KWRRRRRRRRRRRRRRRRWK......
.....KWRRRRRRRRRRRRRRRRRRWK.....
....KWRRRRRRRRRRRRRRRRRRRRWK....
...KWRRRRRRRRRRRRRRRRRRRRRRWK...
..KWRRRRRRRRRRRRRRRRRRRRRRRRWK..
.KWRRRRRRRRRRRRRRRRRRRRRRRRRRWK.
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRWWWRRWWWRRWWWRRWWWRRRRRWK
KWRRRRRWRRRRRWRRRWRWRRWRWRRRRRWK
KWRRRRRWWWRRRWRRRWRWRRWWWRRRRRWK
KWRRRRRRRWRRRWRRRWRWRRWRRRRRRRWK
KWRRRRRWWWRRRWRRRWWWRRWRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
KWRRRRRRRRRRRRRRRRRRRRRRRRRRRRWK
.KWRRRRRRRRRRRRRRRRRRRRRRRRRRWK.
..KWRRRRRRRRRRRRRRRRRRRRRRRRWK..
...KWRRRRRRRRRRRRRRRRRRRRRRWK...
....KWRRRRRRRRRRRRRRRRRRRRWK....
.....KWRRRRRRRRRRRRRRRRRRWK.....
......KWRRRRRRRRRRRRRRRRWK......
.......KWRRRRRRRRRRRRRRWK.......
........KWWWWWWWWWWWWWWK........
.........KKKKKKKKKKKKKK.........
)art";

// The round icons are one disc, a black rim K around a face F, with a sign drawn on it. Here is
// the disc from its "-" on; each icon gives its face a colour.
constexpr char kDiscRows[] = R"art(-
................................
................................
...........KKKKKKKKKK...........
.........KKFFFFFFFFFFKK.........
.......KKFFFFFFFFFFFFFFKK.......
......KKFFFFFFFFFFFFFFFFKK......
.....KKFFFFFFFFFFFFFFFFFFKK.....
....KKFFFFFFFFFFFFFFFFFFFFKK....
....KFFFFFFFFFFFFFFFFFFFFFFK....
...KFFFFFFFFFFFFFFFFFFFFFFFFK...
...KFFFFFFFFFFFFFFFFFFFFFFFFK...
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
..KFFFFFFFFFFFFFFFFFFFFFFFFFFK..
...KFFFFFFFFFFFFFFFFFFFFFFFFK...
...KFFFFFFFFFFFFFFFFFFFFFFFFK...
....KFFFFFFFFFFFFFFFFFFFFFFK....
....KKFFFFFFFFFFFFFFFFFFFFKK....
.....KKFFFFFFFFFFFFFFFFFFKK.....
......KKFFFFFFFFFFFFFFFFKK......
.......KKFFFFFFFFFFFFFFKK.......
.........KKFFFFFFFFFFKK.........
...........KKKKKKKKKK...........
................................
................................
)art";
constexpr char kQuestionSign[] = R"art(8 13 0 0
B 0000FF
-
.BBBBBB.
BBBBBBBB
BB....BB
......BB
.....BBB
....BBB.
...BBB..
...BB...
...BB...
........
........
...BB...
...BB...
)art";
constexpr char kExclamationSign[] = R"art(4 16 0 0
K 000000
-
KKKK
KKKK
KKKK
KKKK
KKKK
KKKK
KKKK
KKKK
KKKK
KKKK
KKKK
....
....
KKKK
KKKK
KKKK
)art";
constexpr char kInformationSign[] = R"art(5 14 0 0
B 0000FF
-
.BBB.
.BBB.
.....
.....
BBBB.
BBBB.
.BBB.
.BBB.
.BBB.
.BBB.
.BBB.
.BBB.
BBBBB
BBBBB
)art";

struct IconArt {
  UINT flag;
  std::string_view name;  // the icon control's text
  const char* art;        // the whole icon, or the sign on the disc
  const char* face;       // the colour of the disc's face, RRGGBB; null for an icon without one
  POINT signAt;           // where the sign's top left corner lies on the disc
};
constexpr IconArt kIcons[] = {
    {MB_ICONHAND, "Stop", kStopArt, nullptr, {0, 0}},
    {MB_ICONQUESTION, "Question", kQuestionSign, "FFFFFF", {12, 8}},
    {MB_ICONEXCLAMATION, "Exclamation", kExclamationSign, "FFFF00", {14, 7}},
    {MB_ICONASTERISK, "Information", kInformationSign, "FFFFFF", {13, 8}},
};

struct ButtonSet {
  UINT type;
  std::vector<std::pair<int, const char*>> buttons;
};
const ButtonSet kButtonSets[] = {
    {MB_OK, {{IDOK, "OK"}}},
    {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
    {MB_ABORTRETRYIGNORE, {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}},
    {MB_YESNOCANCEL, {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}},
    {MB_YESNO, {{IDYES, "&Yes"}, {IDNO, "&No"}}},
    {MB_RETRYCANCEL, {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}},
};

constexpr char kIconClass[] = "MessageBoxIcon";
constexpr int kIconPixels = 32;

// Dialog units of the layout.
constexpr int kMarginX = 8;
constexpr int kMarginY = 6;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;

// Sets the opaque pixels of a picture in the text form, its top left corner at `at`.
void DrawArt(HDC hdc, std::string_view text, POINT at) {
  auto art = platform::ParseArtImage(text);
  if (!art) return;
  for (int y = 0; y < art->pixels.height; ++y) {
    for (int x = 0; x < art->pixels.width; ++x) {
      if (!art->opaque[static_cast<std::size_t>(y * art->pixels.width + x)]) continue;
      std::uint32_t rgb = art->pixels.Row(y)[x];
      SetPixel(hdc, at.x + x, at.y + y, RGB(rgb >> 16, rgb >> 8, rgb));
    }
  }
}

void DrawBoxIcon(HDC hdc, const IconArt& icon) {
  if (icon.face) {
    DrawArt(hdc, "32 32 0 0\nK 000000\nF " + std::string(icon.face) + "\n" + kDiscRows, {0, 0});
  }
  DrawArt(hdc, icon.art, icon.signAt);
}

// Paints the icon its text names on the colour the dialog gives its texts.
LRESULT IconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(paint.hdc, &client,
               internal::ControlColors(hwnd, paint.hdc, CTLCOLOR_STATIC, COLOR_WINDOW));
      std::string name = internal::WindowText(hwnd);
      auto icon = std::ranges::find(kIcons, name, &IconArt::name);
      if (icon != std::end(kIcons)) DrawBoxIcon(paint.hdc, *icon);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void RegisterIconClass() {
  WNDCLASS existing;
  if (GetClassInfo(0, kIconClass, &existing)) return;
  WNDCLASS c;
  c.lpfnWndProc = IconProc;
  c.lpszClassName = kIconClass;
  RegisterClass(&c);
}

// What the box's procedure needs to know; it lives for the box's modal loop.
struct Answers {
  std::vector<int> ids;
  int focusId = IDOK;
  bool onlyOk = false;
};

LRESULT MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(box, GWLP_USERDATA, lParam);
      RECT r;
      GetWindowRect(box, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      MoveWindow(box, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, FALSE);
      const auto* answers = reinterpret_cast<const Answers*>(lParam);
      internal::SetDialogFocus(box, GetDlgItem(box, answers->focusId));
      return FALSE;
    }
    case WM_COMMAND: {
      const auto* answers = reinterpret_cast<const Answers*>(GetWindowLongPtr(box, GWLP_USERDATA));
      int id = LOWORD(wParam);
      if (std::ranges::find(answers->ids, id) != answers->ids.end()) {
        EndDialog(box, id);
      } else if (id == IDCANCEL && answers->onlyOk) {
        // Escape and closing answer a box that can only say OK.
        EndDialog(box, IDOK);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Pixels of the system font to dialog units, rounded up.
int UnitsX(int pixels, SIZE base) {
  return (pixels * 4 + base.cx - 1) / base.cx;
}
int UnitsY(int pixels, SIZE base) {
  return (pixels * 8 + base.cy - 1) / base.cy;
}

// The size of the text in the system font, broken into lines no wider than maxWidth.
SIZE MeasureText(const std::string& text, int maxWidth) {
  internal::ClientFontDC dc(HWND{}, HFONT{});
  RECT r{0, 0, maxWidth, 0};
  DrawText(dc.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
  return {r.right - r.left, r.bottom - r.top};
}

int CaptionWidth(const std::string& caption) {
  internal::ClientFontDC dc(HWND{}, HFONT{});
  SIZE extent;
  GetTextExtentPoint(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
  return extent.cx;
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  auto set = std::ranges::find(kButtonSets, flags & MB_TYPEMASK, &ButtonSet::type);
  if (set == std::end(kButtonSets)) return 0;
  auto icon = std::ranges::find(kIcons, flags & MB_ICONMASK, &IconArt::flag);
  bool hasIcon = icon != std::end(kIcons);
  RegisterIconClass();

  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
            ((flags & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
  t.caption = caption ? caption : "Error";
  std::string message = text ? text : "";
  SIZE base = internal::DialogBaseUnits(HFONT{});
  SIZE textSize = MeasureText(message, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
  int textW = UnitsX(textSize.cx, base), textH = UnitsY(textSize.cy, base);
  int iconW = hasIcon ? UnitsX(kIconPixels, base) : 0,
      iconH = hasIcon ? UnitsY(kIconPixels, base) : 0;
  int textX = kMarginX + (hasIcon ? iconW + kMarginX : 0);
  int bodyH = std::max(textH, iconH);
  auto count = static_cast<int>(set->buttons.size());
  int rowW = count * kButtonWidth + (count - 1) * kButtonGap;
  // Wide enough for the text, the buttons and the title beside the system-menu box.
  t.cx = std::max({textX + textW + kMarginX, rowW + 2 * kMarginX,
                   UnitsX(CaptionWidth(t.caption) + 2 * GetSystemMetrics(SM_CYCAPTION), base)});
  int buttonsY = kMarginY + bodyH + kMarginY;
  t.cy = buttonsY + kButtonHeight + kMarginY;
  if (hasIcon) {
    t.items.push_back({kIconClass, std::string(icon->name), -1, WS_CHILD | WS_VISIBLE, 0, kMarginX,
                       kMarginY + (bodyH - iconH) / 2, iconW, iconH});
  }
  t.items.push_back({"Static", message, -1,
                     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, textX,
                     kMarginY + (bodyH - textH) / 2, textW, textH});
  std::size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
  if (defaultIndex >= set->buttons.size()) defaultIndex = 0;
  Answers answers;
  answers.onlyOk = set->type == MB_OK;
  int x = (t.cx - rowW) / 2;
  for (std::size_t i = 0; i < set->buttons.size(); ++i) {
    auto [id, label] = set->buttons[i];
    answers.ids.push_back(id);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.items.push_back({"Button", label, id, style, 0, x, buttonsY, kButtonWidth, kButtonHeight});
    x += kButtonWidth + kButtonGap;
  }
  answers.focusId = set->buttons[defaultIndex].first;

  // A task-modal or system-modal box stands in front of every window of the program.
  std::vector<HWND> disable;
  if (flags & (MB_TASKMODAL | MB_SYSTEMMODAL)) {
    for (HWND h : internal::State().topLevel) {
      if (IsWindowVisible(h)) disable.push_back(h);
    }
  } else if (owner) {
    disable.push_back(internal::TopLevelOf(owner));
  }
  HWND box = internal::MakeDialog(t, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&answers));
  if (!box) return 0;
  return internal::RunModal(box, std::move(disable));
}

}  // namespace win
