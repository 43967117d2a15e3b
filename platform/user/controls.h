// The standard controls: their classes ("Button", "Static", "Edit", "ListBox"), styles,
// messages and notifications, the owner-draw protocol and the system colours they paint in.
//
// The classes are registered when the window system starts. Every control draws with the font
// given by WM_SETFONT (the system font until then), notifies its parent with
// WM_COMMAND(MAKEWPARAM(id, code), control's raw handle) and asks it for colours with
// WM_CTLCOLOR (below).
#pragma once

#include "platform/user/user.h"

namespace win {

// ---- Buttons -------------------------------------------------------------------------------
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_LEFTTEXT = 0x20;
// Radio buttons and three-state boxes draw as check boxes (a third state shows a grey box); an
// automatic radio button checks itself when clicked and does not uncheck its neighbours.

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;

inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DOUBLECLICKED = 5;

inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr LRESULT BST_PUSHED = 0x4;
inline constexpr LRESULT BST_FOCUS = 0x8;

// ---- Static controls -------------------------------------------------------------------------
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_GRAYRECT = 0x5;
inline constexpr DWORD SS_WHITERECT = 0x6;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_GRAYFRAME = 0x8;
inline constexpr DWORD SS_WHITEFRAME = 0x9;
inline constexpr DWORD SS_SIMPLE = 0xB;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
// An SS_ICON control's text names the icon (LoadIcon); it sizes itself to the icon, 32 x 32.
// wParam: the HICON's raw value; the previous one comes back.
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;

// ---- Edit controls -------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;

// Edit controls are single-line. The caret is steady (a blinking one would keep a timer due
// forever). EN_CHANGE follows changes by the user and EM_REPLACESEL, not WM_SETTEXT.
// With ES_AUTOHSCROLL the text scrolls sideways as the caret moves, so that it may be longer than
// the field; without it the field takes no more than fits its width. A field takes as many
// characters as its limit (EM_LIMITTEXT) lets in; WM_SETTEXT is not limited. Whatever the user
// types or EM_REPLACESEL puts in beyond the limit or the width is left out and reported to the
// parent with EN_MAXTEXT; a character the user typed is refused with MessageBeep as well.
//
// EM_GETSEL: start in the low word and end in the high word of the result; when wParam and
// lParam are not 0 they point at DWORDs that receive start and end.
inline constexpr UINT EM_GETSEL = 0x00B0;
// wParam: the anchor, lParam: the caret; -1 as the caret means the end of the text, -1 as the
// anchor removes the selection. (0, -1) selects everything.
inline constexpr UINT EM_SETSEL = 0x00B1;
// lParam: the text that replaces the selection, as far as the limit allows.
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// wParam: the most characters the user may enter (0: no limit); 30,000 until set.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// wParam: the character shown for each one of the text; 0 shows the text itself.
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;

inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// ---- List boxes ------------------------------------------------------------------------------
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
// A list box keeps strings whatever its styles. Without LBS_NOINTEGRALHEIGHT it makes its
// height a whole number of rows when created and when its font changes. Its WS_VSCROLL bar is
// a strip at the right of its client area, shown while the rows do not all fit. The user's
// selection changes send LBN_SELCHANGE (with LBS_NOTIFY) when the mouse button goes up or the
// key moves it; LB_SETCURSEL notifies nothing.

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr LRESULT LB_ERR = -1;

inline constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// ---- Keyboard in dialogs ---------------------------------------------------------------------
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Colours from the parent ----------------------------------------------------------------
// Before painting, a control sets its device context to the window text and background colours
// and sends WM_CTLCOLOR to its parent: wParam is the device context's raw handle, lParam packs
// the control's raw handle (low 32 bits) with a CTLCOLOR_ type (bits 32 to 47). The parent may
// change the context's colours and returns the raw value of the brush for the background, or 0
// to leave the control its own (COLOR_WINDOW; the button face for push buttons). Dialogs answer
// CTLCOLOR_DLG, CTLCOLOR_STATIC and CTLCOLOR_BTN with the button face.
inline constexpr int CTLCOLOR_MSGBOX = 0;
inline constexpr int CTLCOLOR_EDIT = 1;
inline constexpr int CTLCOLOR_LISTBOX = 2;
inline constexpr int CTLCOLOR_BTN = 3;
inline constexpr int CTLCOLOR_DLG = 4;
inline constexpr int CTLCOLOR_SCROLLBAR = 5;
inline constexpr int CTLCOLOR_STATIC = 6;
static_assert(sizeof(LPARAM) >= 8, "WM_CTLCOLOR packs a handle and a type into lParam");
constexpr LPARAM MakeCtlColorParam(HWND control, int type) {
  return static_cast<LPARAM>(control.raw) | (static_cast<LPARAM>(type & 0xFFFF) << 32);
}
constexpr HWND CtlColorControl(LPARAM lParam) {
  return HWND{static_cast<std::uint32_t>(lParam & 0xFFFFFFFF)};
}
constexpr int CtlColorType(LPARAM lParam) {
  return static_cast<int>((lParam >> 32) & 0xFFFF);
}

// ---- Drawing for controls ------------------------------------------------------------------
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;  // with DT_SINGLELINE
inline constexpr UINT DT_BOTTOM = 0x0008;   // with DT_SINGLELINE
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
// Text in the device context's font, colours and background mode, in lines broken at CR, LF and
// CR LF (and between words with DT_WORDBREAK). "&x" underlines x and "&&" is one ampersand
// unless DT_NOPREFIX. DT_CALCRECT only measures: rect's right and bottom become those of the
// text. Drawing is clipped by the device context alone. The height of the text comes back.
int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format);
// Inverts every other pixel along the rectangle's edges: drawing it twice removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
// A one-pixel frame just inside the rectangle in the brush.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);

// ---- Owner-drawn controls --------------------------------------------------------------------
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1;
inline constexpr UINT ODS_GRAYED = 0x2;
inline constexpr UINT ODS_DISABLED = 0x4;
inline constexpr UINT ODS_CHECKED = 0x8;
inline constexpr UINT ODS_FOCUS = 0x10;

// Sent with WM_DRAWITEM to the parent of an owner-drawn control (lParam points at it).
struct DRAWITEMSTRUCT {
  UINT CtlType = ODT_BUTTON;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  std::uintptr_t itemData = 0;
};

// ---- System colours --------------------------------------------------------------------------
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
// The colours of the classic grey scheme; 0 for an index that names none.
COLORREF GetSysColor(int index);
// A brush of the colour that lives for the whole run (never delete it); the null handle for an
// index that names none.
HBRUSH GetSysColorBrush(int index);
// A class background (WNDCLASS::hbrBackground) or a WM_CTLCOLOR answer may name a system colour
// as HBRUSH{COLOR_x + 1}, as Windows programs do: the brush it stands for. Any other handle
// stands for itself.
HBRUSH SysColorBrushOf(HBRUSH brush);

}  // namespace win
