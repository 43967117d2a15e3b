// The "Button" class: push buttons and default push buttons, check boxes, group boxes and
// owner-drawn buttons.
#include "platform/user/internal/control_base.h"

namespace win::internal {

namespace {

// Side of the check box square in pixels, its one-pixel frame included.
constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;
// Also the distance the focus rectangle is kept from the face's edges, so that it never covers the
// bevel.
constexpr int kBevelDepth = 2;

// State kept for each button window. The functions below fetch it again through RecordOf and give
// up on null, because a message sent in between may have destroyed the window.
struct ButtonRecord : ClassRecord {
  HFONT font;
  WPARAM check = BST_UNCHECKED;
  // Drawn as pressed. While the mouse is held this also records whether the pointer is inside,
  // which decides whether the release clicks.
  bool pushed = false;
  bool focused = false;
  bool mouseDown = false;  // the left button went down on it; it holds the capture
  // Space went down on it and has not come up; the release clicks only when this is set.
  bool spaceDown = false;
};

enum class Kind { Push, Check, Group, OwnerDraw };

// Read from the window style each time, so a type changed by BM_SETSTYLE takes effect at once.
DWORD TypeOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

// Types that name no button draw and behave as push buttons.
Kind KindOf(DWORD type) {
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
      return Kind::Check;
    case BS_GROUPBOX:
      return Kind::Group;
    case BS_OWNERDRAW:
      return Kind::OwnerDraw;
    default:
      return Kind::Push;
  }
}

bool ThreeState(DWORD type) {
  return type == BS_3STATE || type == BS_AUTO3STATE;
}

// Where one line of text lands in an area with the given alignment.
RECT PlacedText(HDC hdc, const std::string& text, const RECT& area, UINT format) {
  // DT_CALCRECT changes only the right and bottom of size, so its width and height are the text's.
  // The position is worked out here: text 40 wide, centred in an area from 0 to 100, starts at 30.
  // Vertical centring applies whatever the format says.
  RECT size = area;
  DrawText(hdc, text.c_str(), -1, &size, format | DT_CALCRECT);
  LONG width = size.right - size.left, height = size.bottom - size.top;
  LONG left = (format & DT_CENTER) ? area.left + (area.right - area.left - width) / 2 : area.left;
  LONG top = area.top + (area.bottom - area.top - height) / 2;
  return {left, top, left + width, top + height};
}

// The text rectangle grows by 2 pixels sideways and 1 up and down, then is cut to limit, so a long
// caption cannot push the focus mark outside the button. With nothing left, nothing is drawn.
void DrawFocusAround(HDC hdc, RECT text, const RECT& limit) {
  InflateRect(&text, 2, 1);
  RECT shown;
  if (IntersectRect(&shown, &text, &limit)) DrawFocusRect(hdc, &shown);
}

void PaintPush(HWND hwnd, HDC hdc, const ButtonRecord& b, const RECT& client,
               const std::string& text) {
  // ControlColors comes before any text, since it sets up the context's colours and asks the
  // parent for the background brush.
  FillRect(hdc, &client, ControlColors(hwnd, hdc, CTLCOLOR_BTN, COLOR_BTNFACE));
  LONG w = client.right, h = client.bottom;
  // The outer frame leaves its four corner pixels to the background, which rounds it.
  for (RECT edge : {RECT{1, 0, w - 1, 1}, RECT{1, h - 1, w - 1, h}, RECT{0, 1, 1, h - 1},
                    RECT{w - 1, 1, w, h - 1}}) {
    FillSysColor(hdc, edge, COLOR_WINDOWFRAME);
  }
  RECT face = client;
  InflateRect(&face, -1, -1);
  // A default button has a second dark frame, which costs the face a pixel on each side: in a 75 x
  // 23 client the face is 73 x 21 normally and 71 x 19 here.
  if (TypeOf(hwnd) == BS_DEFPUSHBUTTON) {
    FrameRect(hdc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&face, -1, -1);
  }
  DrawFace(hdc, face, b.pushed ? Face::Pressed : Face::Raised, kBevelDepth);
  RECT textArea = face;
  // The caption moves a pixel right and down with the pressed face; the focus rectangle follows,
  // as it is placed from the same textArea.
  if (b.pushed) OffsetRect(&textArea, 1, 1);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  DrawText(hdc, text.c_str(), -1, &textArea, kFormat);
  if (b.focused) {
    RECT inside = face;
    InflateRect(&inside, -kBevelDepth, -kBevelDepth);
    DrawFocusAround(hdc, PlacedText(hdc, text, textArea, kFormat), inside);
  }
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonRecord& b, const RECT& client,
                const std::string& text) {
  FillRect(hdc, &client, ControlColors(hwnd, hdc, CTLCOLOR_BTN, COLOR_WINDOW));
  bool textLeft = (GetWindowLongPtr(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
  // With BS_LEFTTEXT in a client 100 wide the box starts at 87 and the text ends at 83; otherwise
  // the box starts at 0 and the text at 17.
  LONG boxLeft = textLeft ? client.right - kBoxSize : 0;
  LONG boxTop = (client.bottom - kBoxSize) / 2;
  RECT box{boxLeft, boxTop, boxLeft + kBoxSize, boxTop + kBoxSize};
  FillSysColor(hdc, box, COLOR_WINDOW);
  if (b.check == BST_CHECKED) {
    // An X from corner to corner of the inside.
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // The inside is 11 pixels square, so i runs from 0 to 10. One stroke goes from left + 1 to
    // left + 11, the other from left + 11 back to left + 1, and they cross at i = 5.
    for (int i = 0; i < kBoxSize - 2; ++i) {
      SetPixel(hdc, box.left + 1 + i, box.top + 1 + i, ink);
      SetPixel(hdc, box.right - 2 - i, box.top + 1 + i, ink);
    }
  } else if (b.check == BST_INDETERMINATE) {
    RECT inside = box;
    InflateRect(&inside, -2, -2);
    FillSysColor(hdc, inside, COLOR_BTNSHADOW);
  }
  HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
  FrameRect(hdc, &box, frame);
  // A press thickens the frame to two pixels; the check itself does not change until the click.
  if (b.pushed) {
    RECT inner = box;
    InflateRect(&inner, -1, -1);
    FrameRect(hdc, &inner, frame);
  }
  RECT textArea = textLeft ? RECT{0, 0, box.left - kBoxGap, client.bottom}
                           : RECT{box.right + kBoxGap, 0, client.right, client.bottom};
  SetBkMode(hdc, TRANSPARENT);
  // Only a disabled box overrides the text colour, so one chosen by the parent in WM_CTLCOLOR
  // holds for an enabled box.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  DrawText(hdc, text.c_str(), -1, &textArea, kFormat);
  if (b.focused) DrawFocusAround(hdc, PlacedText(hdc, text, textArea, kFormat), client);
}

// An etched frame whose top line runs through the middle of the caption. The inside is left
// as the parent drew it.
void PaintGroup(HWND hwnd, HDC hdc, const RECT& client, const std::string& text) {
  HBRUSH background = ControlColors(hwnd, hdc, CTLCOLOR_BTN, COLOR_WINDOW);
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  // Half the text height puts the frame's top at the caption's middle: a font 16 high gives row 8
  // for the dark line and row 9 for the light one.
  LONG line = tm.tmHeight / 2;
  RECT light{1, line + 1, client.right, client.bottom};
  RECT dark{0, line, client.right - 1, client.bottom - 1};
  // Light goes first and dark over it, one pixel up and to the left; where they cross, the dark
  // line must win for the etched look.
  FrameRect(hdc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  FrameRect(hdc, &dark, GetSysColorBrush(COLOR_BTNSHADOW));
  if (text.empty()) return;
  LONG left = tm.tmAveCharWidth;
  RECT caption = PlacedText(hdc, text, {left, 0, client.right, tm.tmHeight}, DT_LEFT);
  // The frame is already drawn, so the caption needs a stretch of background wiped over it, two
  // pixels wider than the text on each side.
  RECT gap{caption.left - 2, 0, caption.right + 2, caption.bottom};
  FillRect(hdc, &gap, background);
  SetBkMode(hdc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(hdc, text.c_str(), -1, &caption, DT_LEFT | DT_SINGLELINE);
}

// The parent draws an owner-drawn button; it draws nothing itself.
void PaintOwnerDrawn(HWND hwnd, HDC hdc, const ButtonRecord& b, const RECT& client, UINT action) {
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = action;
  item.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  item.hwndItem = hwnd;
  item.hDC = hdc;
  item.rcItem = client;
  if (HWND parent = GetParent(hwnd)) {
    // item lives on this stack frame. SendMessage returns only after the parent has handled it, so
    // the pointer is good during the message and not afterwards.
    SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  }
}

// Common path for painting on request and for immediate redraws. The font is selected before the
// switch because the branches measure text as well as draw it. action matters only to owner-drawn
// buttons, whose parent is told what changed.
void Paint(HWND hwnd, HDC hdc, UINT action) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b) return;
  RECT client;
  GetClientRect(hwnd, &client);
  FontSelection font(hdc, b->font);
  std::string text = WindowText(hwnd);
  switch (KindOf(TypeOf(hwnd))) {
    case Kind::Push:
      PaintPush(hwnd, hdc, *b, client, text);
      break;
    case Kind::Check:
      PaintCheck(hwnd, hdc, *b, client, text);
      break;
    case Kind::Group:
      PaintGroup(hwnd, hdc, client, text);
      break;
    case Kind::OwnerDraw:
      PaintOwnerDrawn(hwnd, hdc, *b, client, action);
      break;
  }
}

// A group box leaves its inside to the parent, and a shorter caption uncovers the parent's
// surface too: the parent draws that part again, and everything on it.
void Invalidate(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (KindOf(TypeOf(hwnd)) != Kind::Group || !parent) {
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  RECT area;
  GetWindowRect(hwnd, &area);
  // GetWindowRect answers in screen coordinates while InvalidateRect wants the parent's client
  // coordinates, so both corners are converted.
  POINT corners[] = {{area.left, area.top}, {area.right, area.bottom}};
  for (POINT& p : corners)
    ScreenToClient(parent, &p);
  area = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  InvalidateRect(parent, &area, TRUE);
}

// A change of state shows at once, as the mouse or key makes it.
void Redraw(HWND hwnd, UINT action) {
  // Drawing goes straight to the window without waiting for WM_PAINT, so a hidden button must be
  // left out; it is painted from its record when shown.
  if (!IsWindowVisible(hwnd)) return;
  ClientDC dc(hwnd);
  Paint(hwnd, dc.get(), action);
}

void SetPushed(HWND hwnd, bool pushed) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  // An unchanged state returns early, so mouse moves within the button do not redraw it each time.
  if (!b || b->pushed == pushed) return;
  b->pushed = pushed;
  Redraw(hwnd, ODA_SELECT);
}

void SetCheck(HWND hwnd, WPARAM check) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b || KindOf(TypeOf(hwnd)) != Kind::Check) return;
  // Values that the type cannot show become checked: 2 on a two-state box is stored as 1, and so
  // is 7 on any box.
  if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && !ThreeState(TypeOf(hwnd)))) {
    check = BST_CHECKED;
  }
  if (b->check == check) return;
  b->check = check;
  Redraw(hwnd, ODA_DRAWENTIRE);
}

// A click: automatic boxes change their state first, then the parent hears of it.
void Click(HWND hwnd) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b) return;
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Steps through unchecked, checked and grey, then round again: 0, 1, 2, 0.
      SetCheck(hwnd, (b->check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // Clicking an already checked radio button leaves it checked, and the parent is still
      // notified.
      SetCheck(hwnd, BST_CHECKED);
      break;
    default:
      break;
  }
  // Comes last because the parent may do anything in answer, even destroy the button; b is not
  // used after it.
  NotifyParent(hwnd, BN_CLICKED);
}

// Tells a dialog's keyboard handling what sort of control this is. Push buttons report whether
// they are the default one, and a group box answers as a static control.
LRESULT DialogCode(HWND hwnd) {
  DWORD type = TypeOf(hwnd);
  switch (KindOf(type)) {
    case Kind::Push:
      return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case Kind::Check:
      return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ? DLGC_BUTTON | DLGC_RADIOBUTTON
                                                                  : DLGC_BUTTON;
    case Kind::Group:
      return DLGC_STATIC;
    case Kind::OwnerDraw:
      return DLGC_BUTTON;
  }
  return DLGC_BUTTON;
}

// Starts a press that MouseMove and MouseUp carry on. The capture keeps mouse messages coming here
// when the pointer leaves the button, so the release is seen wherever it happens.
void MouseDown(HWND hwnd, UINT message) {
  Kind kind = KindOf(TypeOf(hwnd));
  if (kind == Kind::Group) return;
  // An owner-drawn button reports the second press of a double click instead of starting a press;
  // for other kinds it counts as an ordinary press.
  if (kind == Kind::OwnerDraw && message == WM_LBUTTONDBLCLK) {
    NotifyParent(hwnd, BN_DOUBLECLICKED);
    return;
  }
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Fetched only after SetFocus, whose messages can run program code that destroys the button.
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b) return;
  SetCapture(hwnd);
  b->mouseDown = true;
  SetPushed(hwnd, true);
}

void MouseMove(HWND hwnd, LPARAM lParam) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b || !b->mouseDown) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // Dragging out lifts the button and dragging back presses it again, so the user can abandon a
  // click by releasing outside.
  SetPushed(hwnd, PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
}

void MouseUp(HWND hwnd) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b || !b->mouseDown) return;
  b->mouseDown = false;
  // Saved before SetPushed clears it. The button is drawn raised again before Click, so it does
  // not look pressed while the parent handles the notification.
  bool inside = b->pushed;
  ReleaseCapture();
  SetPushed(hwnd, false);
  if (inside) Click(hwnd);
}

void SetFocused(HWND hwnd, bool focused) {
  ButtonRecord* b = RecordOf<ButtonRecord>(hwnd);
  if (!b) return;
  b->focused = focused;
  if (!focused) {
    // Losing the focus drops a press in progress without a click.
    if (b->mouseDown && GetCapture() == hwnd) ReleaseCapture();
    b->mouseDown = b->spaceDown = false;
    // Cleared directly and not through SetPushed, so that the one Redraw below shows both changes.
    b->pushed = false;
  }
  Redraw(hwnd, ODA_FOCUS);
}

void PaintWhole(HWND hwnd, HDC hdc) {
  Paint(hwnd, hdc, ODA_DRAWENTIRE);
}

// A held key repeats its key-down message; only the first one presses.
void KeyDown(HWND hwnd, ButtonRecord& b, WPARAM key, LPARAM flags) {
  // Bit 30 of the flags says the key was already down. A press by mouse in progress keeps the
  // space bar from starting a second one.
  if (key == static_cast<WPARAM>(VK_SPACE) && !(flags & (1 << 30)) && !b.mouseDown &&
      KindOf(TypeOf(hwnd)) != Kind::Group) {
    b.spaceDown = true;
    SetPushed(hwnd, true);
  }
}

LRESULT Handle(HWND hwnd, ButtonRecord& b, UINT message, WPARAM wParam, LPARAM lParam) {
  bool enabled = IsWindowEnabled(hwnd);
  switch (message) {
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handling runs first because it stores the new text or enabled state, which the
      // repaint then reads.
      LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      Invalidate(hwnd);
      return result;
    }
    case WM_SETFONT:
      b.font = FontFromParam(wParam);
      if (lParam) Invalidate(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(hwnd);
    case WM_NCHITTEST:
      // Lets the mouse through to whatever lies beneath, so controls inside the frame can be
      // clicked.
      if (KindOf(TypeOf(hwnd)) == Kind::Group) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (enabled) MouseDown(hwnd, message);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(hwnd);
      return 0;
    case WM_KEYUP:
      // Without the flag, a space pressed in another window and released here would click.
      if (wParam == static_cast<WPARAM>(VK_SPACE) && b.spaceDown) {
        b.spaceDown = false;
        SetPushed(hwnd, false);
        Click(hwnd);
      }
      return 0;
    case BM_GETCHECK:
      return KindOf(TypeOf(hwnd)) == Kind::Check ? static_cast<LRESULT>(b.check) : 0;
    case BM_SETCHECK:
      SetCheck(hwnd, wParam);
      return 0;
    case BM_GETSTATE:
      // The check value takes the two low bits and the flags lie above it: checked, pushed and
      // focused give 1 + 4 + 8 = 13.
      return static_cast<LRESULT>(b.check) | (b.pushed ? BST_PUSHED : 0) |
             (b.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
      // Only the type bits are replaced; BS_LEFTTEXT and the window's other style bits stay as
      // they were.
      style = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case BM_CLICK:
      // Goes straight to Click, with no pressed look, focus or capture.
      if (enabled) Click(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// What sets a button apart from the other controls; ControlProc receives this table with each
// message.
constexpr ControlClass<ButtonRecord> kButton{
    .paint = PaintWhole,
    .setFocused = SetFocused,
    .keyDown = KeyDown,
    .handle = Handle,
};

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(kButton, hwnd, message, wParam, lParam);
}

}  // namespace win::internal
