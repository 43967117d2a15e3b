// The dialog manager: dialogs made from templates, modeless and modal, their keyboard interface,
// dialog units, the helpers for their controls, and message boxes.
#pragma once

#include "platform/user/resource_script.h"
#include "platform/user/user.h"

namespace win {

// ---- Dialog styles -----------------------------------------------------------------------------
inline constexpr DWORD DS_ABSALIGN = 0x01;  // the position is relative to the screen
inline constexpr DWORD DS_SYSMODAL = 0x02;  // a topmost dialog
inline constexpr DWORD DS_LOCALEDIT = 0x20;
inline constexpr DWORD DS_SETFONT = 0x40;  // set by a FONT statement
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_NOIDLEMSG = 0x100;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The default push button: DM_GETDEFID gives MAKELONG(id, DC_HASDEFID), or 0 when there is none;
// DM_SETDEFID (wParam: the id) makes another button the default.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// A dialog procedure returns 0 for a message it leaves to the dialog manager, otherwise the
// message's result (for WM_INITDIALOG: TRUE to let the manager give the focus to the first tab
// stop, FALSE when the procedure has set the focus itself).
using DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// ---- Dialogs -----------------------------------------------------------------------------------
// A dialog's position is relative to its owner's client area (to the screen with DS_ABSALIGN or
// without an owner), and it is kept on the screen. The dialog font (FONT) goes to every control
// with WM_SETFONT; WM_INITDIALOG follows, with the first tab stop in wParam and the parameter in
// lParam. A template's WS_VISIBLE shows a modeless dialog after WM_INITDIALOG. Creation fails
// (a null handle) when the template, its window class or one of its controls cannot be made.
HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
HWND CreateDialogIndirectParam(HINSTANCE instance, const platform::DialogTemplate* dialog,
                               HWND owner, DLGPROC proc, LPARAM initParam);
// Modal: disables the owner, shows the dialog and runs a message loop of its own until
// EndDialog; then enables and activates the owner again and returns EndDialog's result. -1 when
// the dialog cannot be created. A WM_QUIT ends the loop (and stays queued): the result is then
// IDCANCEL.
int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                   LPARAM initParam);
int DialogBoxIndirectParam(HINSTANCE instance, const platform::DialogTemplate* dialog, HWND owner,
                           DLGPROC proc, LPARAM initParam);
// Ends a modal dialog once its procedure returns.
BOOL EndDialog(HWND dialog, int result);
// The window procedure of every dialog: the dialog procedure first, then the dialog manager's
// own handling. A window class of dialogs registered by a program uses it as its procedure.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The keyboard interface of a dialog: Tab and Shift+Tab through the WS_TABSTOP controls, the
// arrow keys within a WS_GROUP group, Enter for the default push button (or IDOK), Escape for
// IDCANCEL, mnemonics ("&x" in a control's text, with Alt or alone where the focus control
// takes no characters; a static text's mnemonic goes to the control after it), each control's
// WM_GETDLGCODE honoured. Every other message for the dialog or its controls is translated and
// dispatched. FALSE for a message of another window, which the caller handles.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// The system font's dialog base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();
// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// ---- Controls of a dialog -----------------------------------------------------------------------
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The number in the control's text (blanks before it allowed); translated says whether the
// whole text was one number in range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// The next (or previous) visible, enabled WS_TABSTOP control after control, wrapping around.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of control's WS_GROUP group, wrapping
// around within the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Message boxes ------------------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;  // topmost, and every window of ours disabled
inline constexpr UINT MB_TASKMODAL = 0x2000;    // every window of ours disabled

// A modal box centred on the screen: the text (broken at CR and LF, and between words to fit),
// an icon at its left, the buttons centred below. The id of the button chosen; Escape and
// closing give IDCANCEL when there is a Cancel button, IDOK for a box with only OK, and are
// ignored otherwise. 0 when the box cannot be made.
int MessageBox(HWND owner, const char* text, const char* caption, UINT flags);

// The system's beep: a short tone where the host has sound, whatever the type (an MB_ICON
// value, or 0xFFFFFFFF for the plain beep), and nothing audible headless. Every beep is counted
// (BeepCount in platform/user/host_input.h), so that a run can show that one was given.
BOOL MessageBeep(UINT type);

}  // namespace win
