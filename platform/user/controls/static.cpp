// The "Static" class: texts, icons, filled rectangles and frames.
#include "platform/user/internal/control_base.h"

namespace win::internal {

namespace {

// The size of every icon this platform carries.
constexpr int kIconSize = 32;

// Only the font and the icon are kept here; the text is read from the window at each paint.
struct StaticRecord : ClassRecord {
  HFONT font;
  HICON icon;
};

// The types are numbers and not separate flags, so they must be masked out and compared whole.
DWORD TypeOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// A filled rectangle or a frame: its colour, or -1 for the other types.
int ShapeColor(DWORD type) {
  switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
      return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
      return COLOR_BACKGROUND;
    case SS_WHITERECT:
    case SS_WHITEFRAME:
      return COLOR_WINDOW;
    default:
      // Zero would not do as the mark for no shape, because it is a colour index itself,
      // COLOR_SCROLLBAR.
      return -1;
  }
}

bool IsFrame(DWORD type) {
  return type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME;
}

// Plain left-aligned text falls to the default case and wraps at words like centred and
// right-aligned text. SS_LEFTNOWORDWRAP and SS_SIMPLE leave out DT_WORDBREAK.
UINT TextFormat(HWND hwnd) {
  auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      return format | DT_CENTER | DT_WORDBREAK;
    case SS_RIGHT:
      return format | DT_RIGHT | DT_WORDBREAK;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE:
      return format | DT_LEFT;
    default:
      return format | DT_LEFT | DT_WORDBREAK;
  }
}

// The icon the control's text names, with the control sized to it.
void TakeIcon(HWND hwnd, HICON icon) {
  StaticRecord* s = RecordOf<StaticRecord>(hwnd);
  if (!s) return;
  s->icon = icon;
  // A null icon replaces the old one but leaves the control's size alone; the redraw below then
  // clears the picture.
  if (icon) {
    SetWindowPos(hwnd, HWND{}, 0, 0, kIconSize, kIconSize,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, HDC hdc) {
  StaticRecord* s = RecordOf<StaticRecord>(hwnd);
  if (!s) return;
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD type = TypeOf(hwnd);
  // Shapes are finished here, before ControlColors is called, so they use the system colours
  // alone.
  if (int color = ShapeColor(type); color >= 0) {
    if (IsFrame(type)) {
      FrameRect(hdc, &client, GetSysColorBrush(color));
    } else {
      FillSysColor(hdc, client, color);
    }
    return;
  }
  FillRect(hdc, &client, ControlColors(hwnd, hdc, CTLCOLOR_STATIC, COLOR_WINDOW));
  if (type == SS_ICON) {
    if (s->icon) DrawIcon(hdc, 0, 0, s->icon);
    return;
  }
  FontSelection font(hdc, s->font);
  SetBkMode(hdc, TRANSPARENT);
  // Comes after ControlColors, so the grey of a disabled control wins over a text colour chosen
  // there.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  std::string text = WindowText(hwnd);
  DrawText(hdc, text.c_str(), -1, &client, TextFormat(hwnd));
}

LRESULT Handle(HWND hwnd, StaticRecord& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // For an icon control the window text is the resource name and is not drawn.
      if (TypeOf(hwnd) == SS_ICON) TakeIcon(hwnd, LoadIcon(0, WindowText(hwnd).c_str()));
      return 0;
    case WM_SETTEXT: {
      // The new text must be stored first, since the icon is then looked up by reading it back
      // from the window.
      LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      if (TypeOf(hwnd) == SS_ICON) {
        TakeIcon(hwnd, LoadIcon(0, WindowText(hwnd).c_str()));
      } else {
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s.font = FontFromParam(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case STM_SETICON: {
      // Saved before TakeIcon overwrites it, because the sender gets the previous icon as the
      // result.
      HICON old = s.icon;
      TakeIcon(hwnd, IconFromParam(wParam));
      return static_cast<LRESULT>(old.raw);
    }
    case STM_GETICON:
      return static_cast<LRESULT>(s.icon.raw);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Lets mouse input pass through to the window beneath, so a label does not take clicks meant
      // for its parent.
      return HTTRANSPARENT;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<StaticRecord> kStatic{
    .paint = Paint,
    .handle = Handle,
};

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(kStatic, hwnd, message, wParam, lParam);
}

}  // namespace win::internal
