// Dialogs from templates: creation, dialog units, the modal loop and the dialogs' window
// procedure.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi/internal/font_units.h"
#include "platform/user/controls.h"
#include "platform/user/internal/dialog_record.h"
#include "platform/user/internal/user_state.h"

namespace win {

namespace {

// Builds a dialog window and its controls from a template and runs it modeless or modal. Both ways
// go through MakeDialog, which creates the windows, keeps a DialogRecord under the window handle
// and sends WM_INITDIALOG; the modal way then enters RunModal. DefDlgProc offers messages to the
// program's dialog procedure first and uses the record for its own handling, while EndDialog just
// marks the record for ModalLoop to notice. A record has to be looked up again after a call that
// can run program code, because that code may destroy the dialog.
constexpr char kDialogClass[] = "#32770";

std::map<std::uint32_t, std::unique_ptr<internal::DialogRecord>>& Records() {
  return internal::State().dialogs;
}

// Replaces a record left under the same handle value. The map owns the record, so the returned
// pointer is valid until the slot is erased or filled again.
internal::DialogRecord* CreateRecord(HWND hwnd) {
  auto& slot = Records()[hwnd.raw];
  slot = std::make_unique<internal::DialogRecord>();
  return slot.get();
}

// a * b / c, rounded half away from zero, as Windows scales dialog units.
int MulDiv(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow. With 5 * 7 / 4, 35 + 2 = 37 gives
  // 9; with -5, -35 - 2 = -37 gives -9. The divisor must be positive.
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / c);
}

// Scales the size apart from the position, so that controls of equal size stay equal wherever they
// stand. With base.cx 7, x = 3 and cx = 3 each give 5 pixels and a right edge of 10, where scaling
// the edge 6 directly would give 11.
RECT ToPixels(SIZE base, int x, int y, int cx, int cy) {
  int left = MulDiv(x, base.cx, 4), top = MulDiv(y, base.cy, 8);
  return {left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

void RegisterDialogClass() {
  WNDCLASS existing;
  if (GetClassInfo(0, kDialogClass, &existing)) return;
  WNDCLASS c;
  c.style = CS_DBLCLKS | CS_SAVEBITS;
  c.lpfnWndProc = DefDlgProc;
  c.hCursor = LoadCursor(0, IDC_ARROW);
  c.lpszClassName = kDialogClass;
  RegisterClass(&c);
}

// The dialog font of a FONT statement: Windows 3.x drew dialog text in bold.
HFONT MakeDialogFont(const platform::DialogTemplate& t) {
  // A null font means the template names no size; MakeDialog then sends no WM_SETFONT.
  if (t.pointSize <= 0) return HFONT{};
  LOGFONT lf;
  lf.lfHeight = internal::PointsToHeight(t.pointSize);
  lf.lfWeight = FW_BOLD;
  // A longer face name is cut, which leaves the last byte of the array for the terminator.
  std::size_t n = std::min(t.faceName.size(), sizeof lf.lfFaceName - 1);
  std::memcpy(lf.lfFaceName, t.faceName.data(), n);
  return CreateFontIndirect(&lf);
}

// The window rectangle of a dialog whose client area the template places, moved onto the
// screen where it would stick out.
RECT PlaceDialog(const platform::DialogTemplate& t, SIZE base, DWORD style, DWORD exStyle,
                 HWND owner) {
  RECT r = ToPixels(base, t.x, t.y, t.cx, t.cy);
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  if (owner && !(t.style & DS_ABSALIGN)) {
    POINT origin{};
    ClientToScreen(owner, &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  LONG screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  // Right and bottom are corrected before left and top, so a dialog larger than the screen keeps
  // its top left corner in view. On a 640 wide screen, 100..900 first moves to -160..640 and then
  // to 0..800.
  OffsetRect(&r, std::min<LONG>(0, screenW - r.right), std::min<LONG>(0, screenH - r.bottom));
  OffsetRect(&r, std::max<LONG>(0, -r.left), std::max<LONG>(0, -r.top));
  return r;
}

// Disables the windows that a modal dialog stands in front of, and enables them again.
class ModalDisabling {
 public:
  explicit ModalDisabling(std::vector<HWND> windows) {
    for (HWND h : windows) {
      // Only windows that were enabled are remembered, so one that was already disabled, for
      // instance by an outer modal dialog, stays disabled afterwards.
      if (IsWindowEnabled(h)) {
        EnableWindow(h, FALSE);
        disabled_.push_back(h);
      }
    }
  }
  ModalDisabling(const ModalDisabling&) = delete;
  ModalDisabling& operator=(const ModalDisabling&) = delete;
  ~ModalDisabling() {
    for (HWND h : disabled_) {
      // A window may have been destroyed while the dialog ran.
      if (IsWindow(h)) EnableWindow(h, TRUE);
    }
  }

 private:
  std::vector<HWND> disabled_;
};

}  // namespace

namespace internal {

// Gives null unless the window still exists, has a record and currently has DefDlgProc as its
// window procedure. Callers use a null result to learn that the dialog has gone.
DialogRecord* FindDialog(HWND hwnd) {
  auto it = Records().find(hwnd.raw);
  if (it == Records().end() || !IsWindow(hwnd)) return nullptr;
  // A record of a window that was dropped may share the handle of a window that is no dialog.
  if (GetWindowLongPtr(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&DefDlgProc)) {
    return nullptr;
  }
  return it->second.get();
}

// Makes the dialog and its controls and sends WM_INITDIALOG; the dialog is still hidden.
HWND MakeDialog(const platform::DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner) owner = TopLevelOf(owner);
  RegisterDialogClass();
  HFONT font = MakeDialogFont(t);
  SIZE base = DialogBaseUnits(font);
  // The dialog stays hidden while its controls are made and WM_INITDIALOG runs; the callers show
  // it afterwards.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0) |
                  ((t.style & DS_SYSMODAL) ? WS_EX_TOPMOST : 0);
  RECT r = PlaceDialog(t, base, style, exStyle, owner);
  const char* cls = t.className.empty() ? kDialogClass : t.className.c_str();
  HWND dialog = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, owner, 0, 0, nullptr);
  if (!dialog) {
    // No record owns the font yet, so it is released here.
    if (font) DeleteObject(font);
    return HWND{};
  }
  // The record is made only once CreateWindowEx has returned, so the dialog procedure is not
  // called through it for the messages that creation sends.
  DialogRecord* record = CreateRecord(dialog);
  record->proc = proc;
  record->font = font;
  record->baseUnits = base;
  for (const platform::DialogItemTemplate& item : t.items) {
    RECT at = ToPixels(base, item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(),
                                  item.style | WS_CHILD, at.left, at.top, at.right - at.left,
                                  at.bottom - at.top, dialog, item.id, 0, nullptr);
    if (!control) {
      // The font and the record are left to the WM_NCDESTROY case of DefDlgProc.
      DestroyWindow(dialog);
      return HWND{};
    }
    if (font) SendMessage(control, WM_SETFONT, HandleParam(font), FALSE);
    // The first control that reports itself as the default button wins. An id of 0 stands for no
    // default.
    if (!record->defaultId && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
      record->defaultId = item.id;
    }
  }
  if (font) SendMessage(dialog, WM_SETFONT, HandleParam(font), FALSE);
  // With a null control the search starts at the first one. It tests each control's own WS_VISIBLE
  // bit, so it works although the dialog is hidden.
  HWND first = GetNextDlgTabItem(dialog, HWND{}, FALSE);
  LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, HandleParam(first), param);
  // The dialog procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(dialog)) return HWND{};
  if (focusFirst && first) {
    // The dialog takes the focus when it is activated; it may be active already.
    FindDialog(dialog)->focusSave = first;
    if (GetActiveWindow() == dialog) SetDialogFocus(dialog, first);
  }
  return dialog;
}

// Runs the dialog's messages until EndDialog; its result, or IDCANCEL when the dialog went
// without it or a WM_QUIT came.
int ModalLoop(HWND dialog) {
  // EndDialog may have been called already in WM_INITDIALOG; the dialog is then never shown and
  // the loop returns its result at once.
  if (DialogRecord* record = FindDialog(dialog); record && !record->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
  }
  // The record is looked up on every turn, since the message just dispatched may have destroyed
  // the dialog.
  while (DialogRecord* record = FindDialog(dialog)) {
    if (record->ended) return record->result;
    MSG m;
    // The null window takes messages for other windows too, so they go on being served while the
    // dialog is up.
    if (!PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      platform::WaitForWork();
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit message was removed from the queue, so it is posted again for the program's outer
      // loop to see.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (!IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  return IDCANCEL;
}

int RunModal(HWND dialog, std::vector<HWND> disable) {
  // Read before the list is moved away. With no window or several in the list, none is singled out
  // for activation at the end.
  HWND owner = disable.size() == 1 ? disable.front() : HWND{};
  int result;
  {
    // The owner is enabled before the dialog goes, so that it is the window activated next.
    ModalDisabling disabling(std::move(disable));
    result = ModalLoop(dialog);
  }
  // EndDialog leaves the window standing, so it is destroyed here unless the program has already
  // done so.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner) && GetActiveWindow() != owner) SetActiveWindow(owner);
  return result;
}

}  // namespace internal

// ---- Creation ----------------------------------------------------------------------------------

HWND CreateDialogIndirectParam(HINSTANCE, const platform::DialogTemplate* dialog, HWND owner,
                               DLGPROC proc, LPARAM initParam) {
  if (!dialog) return HWND{};
  HWND hwnd = internal::MakeDialog(*dialog, owner, proc, initParam);
  // MakeDialog strips WS_VISIBLE from the window's style, so the template's own style decides.
  if (hwnd && (dialog->style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam) {
  auto dialog = platform::LoadDialogTemplate(templateName);
  if (!dialog) return HWND{};
  return CreateDialogIndirectParam(instance, &*dialog, owner, proc, initParam);
}

HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE, const platform::DialogTemplate* dialog, HWND owner,
                           DLGPROC proc, LPARAM initParam) {
  if (!dialog) return -1;
  HWND hwnd = internal::MakeDialog(*dialog, owner, proc, initParam);
  if (!hwnd) return -1;
  std::vector<HWND> disable;
  // The same top-level window that MakeDialog uses as owner, so passing a child window disables
  // the whole window around it.
  if (owner) disable.push_back(internal::TopLevelOf(owner));
  return internal::RunModal(hwnd, std::move(disable));
}

int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                   LPARAM initParam) {
  auto dialog = platform::LoadDialogTemplate(templateName);
  if (!dialog) return -1;
  return DialogBoxIndirectParam(instance, &*dialog, owner, proc, initParam);
}

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

BOOL EndDialog(HWND dialog, int result) {
  internal::DialogRecord* record = internal::FindDialog(dialog);
  if (!record) return FALSE;
  // Only marks the record: the dialog procedure runs on to its end, and ModalLoop stops before
  // taking another message.
  record->ended = true;
  record->result = result;
  return TRUE;
}

// ---- Dialog units ------------------------------------------------------------------------------

LONG GetDialogBaseUnits() {
  SIZE base = internal::DialogBaseUnits(HFONT{});
  // A base of 8 by 16 pixels, for example, is packed as 0x00100008.
  return static_cast<LONG>(MAKELPARAM(base.cx, base.cy));
}

// Converts in place with the base units stored when the dialog was made; as in ToPixels, the width
// and height are scaled rather than the right and bottom edges.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  internal::DialogRecord* record = internal::FindDialog(dialog);
  if (!record || !rect) return FALSE;
  *rect = ToPixels(record->baseUnits, rect->left, rect->top, rect->right - rect->left,
                   rect->bottom - rect->top);
  return TRUE;
}

// ---- The dialogs' window procedure --------------------------------------------------------------

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  internal::DialogRecord* record = internal::FindDialog(dialog);
  if (record && record->proc) {
    // A nonzero result ends the handling here; 0 lets the dialog manager's own handling follow.
    if (LRESULT handled = record->proc(dialog, message, wParam, lParam)) return handled;
    record = internal::FindDialog(dialog);
  }
  if (!record) return DefWindowProc(dialog, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: {
      auto dc = HandleFromParam<HDC>(wParam);
      // Sent to the dialog itself, so that the dialog procedure can choose the brush before the
      // WM_CTLCOLOR case below supplies the button face.
      LRESULT brush =
          SendMessage(dialog, WM_CTLCOLOR, wParam, MakeCtlColorParam(dialog, CTLCOLOR_DLG));
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(dc, &client, SysColorBrushOf(HandleFromParam<HBRUSH>(static_cast<WPARAM>(brush))));
      return 1;
    }
    case WM_CTLCOLOR: {
      // The dialog's surface, its texts and its buttons are in the button face.
      int type = CtlColorType(lParam);
      if (type != CTLCOLOR_DLG && type != CTLCOLOR_STATIC && type != CTLCOLOR_BTN &&
          type != CTLCOLOR_MSGBOX) {
        return 0;
      }
      SetBkColor(HandleFromParam<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      // A system colour index plus one stands for that colour's brush, as in a window class
      // background.
      return COLOR_BTNFACE + 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // Closing acts like pressing Cancel and does not destroy the window itself. A disabled
      // Cancel button blocks it; with no such button the command is still posted, with a zero
      // lParam.
      if (!cancel || IsWindowEnabled(cancel)) {
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    static_cast<LPARAM>(cancel.raw));
      }
      return 0;
    }
    case WM_GETFONT:
      return static_cast<LRESULT>(record->font.raw);
    case DM_GETDEFID:
      // Default id 5 gives 0x534B0005; PressEnter checks the high word before it uses the low one.
      return record->defaultId ? MAKELPARAM(record->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      record->defaultId = static_cast<int>(wParam);
      internal::UpdateDefaultLook(dialog, GetFocus());
      return TRUE;
    case WM_ACTIVATE: {
      HWND focus = GetFocus();
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Remembered for the next activation; a focus outside the dialog leaves the saved control
        // as it was.
        if (IsChild(dialog, focus)) record->focusSave = focus;
        return 0;
      }
      HWND target = record->focusSave;
      // The saved control may have been destroyed, disabled or hidden meanwhile; the first tab
      // stop then takes its place.
      if (!IsChild(dialog, target) || !IsWindowEnabled(target) || !IsWindowVisible(target)) {
        target = GetNextDlgTabItem(dialog, HWND{}, FALSE);
      }
      if (IsChild(dialog, focus)) return 0;
      // A dialog without a control that can take the focus keeps it itself.
      if (target) {
        internal::SetDialogFocus(dialog, target);
      } else {
        SetFocus(dialog);
      }
      return 0;
    }
    case WM_NCDESTROY:
      // The record owns the font. Erasing the entry frees the record, so nothing may read it after
      // that.
      if (record->font) DeleteObject(record->font);
      Records().erase(dialog.raw);
      return DefWindowProc(dialog, message, wParam, lParam);
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}

}  // namespace win
