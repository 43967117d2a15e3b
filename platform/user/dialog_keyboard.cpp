// The keyboard interface of dialogs: tab stops and groups, the default push button, Escape and
// mnemonics.
#include <cctype>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/internal/control_base.h"
#include "platform/user/internal/dialog_record.h"
#include "platform/user/internal/user_state.h"

namespace win {

namespace {

std::vector<HWND> Controls(HWND dialog) {
  internal::WindowObject* w = internal::WindowOrMisuse(dialog);
  return w ? w->children : std::vector<HWND>{};
}

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

LRESULT DialogCode(HWND control, MSG* msg = nullptr) {
  return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// A control the keyboard can go to: shown (in a dialog that may itself still be hidden) and
// enabled.
bool Reachable(HWND control) {
  return (StyleOf(control) & WS_VISIBLE) && IsWindowEnabled(control);
}

// A push button of the standard kind, which can show the default look; not an owner-drawn one.
bool IsPushButton(HWND control) {
  DWORD type = StyleOf(control) & BS_TYPEMASK;
  return (DialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
         (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

constexpr std::size_t kNotAmong = static_cast<std::size_t>(-1);

// The control's index among the controls, or kNotAmong.
std::size_t IndexOf(const std::vector<HWND>& controls, HWND control) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == control) return i;
  }
  return kNotAmong;
}

// The controls in the order a search from `control` meets them, forwards or backwards, wrapping
// around; `control` itself comes last.
std::vector<HWND> SearchOrder(const std::vector<HWND>& controls, HWND control, bool backwards) {
  std::size_t n = controls.size(), at = IndexOf(controls, control);
  std::vector<HWND> order;
  for (std::size_t k = 1; k <= n; ++k) {
    std::size_t i;
    if (at == kNotAmong) {
      i = backwards ? n - k : k - 1;
    } else {
      i = backwards ? (at + n - k) % n : (at + k) % n;
    }
    order.push_back(controls[i]);
  }
  return order;
}

// The mnemonic of a text: the character after a single "&", lower-cased; 0 for none.
int MnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::tolower(static_cast<unsigned char>(text[i + 1]));
  }
  return 0;
}

bool HasNoPrefix(HWND control) {
  char cls[16];
  GetClassName(control, cls, sizeof cls);
  return std::string_view(cls) == "Static" && (StyleOf(control) & SS_NOPREFIX);
}

// What choosing a control by its mnemonic does: a text passes it on to the next control that
// is not a text; buttons are clicked; every other control takes the focus.
void ActivateByMnemonic(HWND dialog, HWND control) {
  if (DialogCode(control) & DLGC_STATIC) {
    HWND next{};
    for (HWND c : SearchOrder(Controls(dialog), control, false)) {
      if (c != control && Reachable(c) && !(DialogCode(c) & DLGC_STATIC)) {
        next = c;
        break;
      }
    }
    if (!next) return;
    control = next;
  }
  internal::SetDialogFocus(dialog, control);
  if (DialogCode(control) & DLGC_BUTTON) SendMessage(control, BM_CLICK, 0, 0);
}

// The text or button whose mnemonic is the character, searching on from the focus; null for
// none.
HWND FindMnemonic(HWND dialog, int character) {
  int wanted = std::tolower(character);
  constexpr LRESULT kLabelled = DLGC_STATIC | DLGC_BUTTON;
  for (HWND c : SearchOrder(Controls(dialog), GetFocus(), false)) {
    if (!Reachable(c) || !(DialogCode(c) & kLabelled) || HasNoPrefix(c)) continue;
    if (MnemonicOf(internal::WindowText(c)) == wanted) return c;
  }
  return HWND{};
}

void SendCommand(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control && !IsWindowEnabled(control)) return;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(control.raw));
}

// Enter: the push button with the focus, else the default button, else IDOK.
void PressEnter(HWND dialog, HWND focus, LRESULT code) {
  if (IsChild(dialog, focus) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    SendCommand(dialog, GetDlgCtrlID(focus));
    return;
  }
  LRESULT defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
  SendCommand(dialog, HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK);
}

// The keys a dialog itself answers; false for a key it leaves to the control.
bool HandleKey(HWND dialog, MSG* msg) {
  HWND focus = msg->hwnd;
  LRESULT code = DialogCode(focus, msg);
  if (code & DLGC_WANTALLKEYS) return false;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (static_cast<int>(msg->wParam)) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      if (HWND next = GetNextDlgTabItem(dialog, focus, shift ? TRUE : FALSE)) {
        internal::SetDialogFocus(dialog, next);
      }
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      bool back =
          msg->wParam == static_cast<WPARAM>(VK_LEFT) || msg->wParam == static_cast<WPARAM>(VK_UP);
      HWND next = GetNextDlgGroupItem(dialog, focus, back ? TRUE : FALSE);
      if (next && next != focus) {
        internal::SetDialogFocus(dialog, next);
        if ((StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
            (DialogCode(next) & DLGC_RADIOBUTTON)) {
          SendMessage(next, BM_CLICK, 0, 0);
        }
      }
      return true;
    }
    case VK_RETURN:
      PressEnter(dialog, focus, code);
      return true;
    case VK_ESCAPE:
      SendCommand(dialog, IDCANCEL);
      return true;
    default:
      return false;
  }
}

// A character the focus control does not take may choose a control by its mnemonic.
bool HandleCharacter(HWND dialog, MSG* msg) {
  if (msg->message == WM_CHAR &&
      (DialogCode(msg->hwnd, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) {
    return false;
  }
  HWND control = FindMnemonic(dialog, static_cast<int>(msg->wParam));
  if (!control) return false;
  ActivateByMnemonic(dialog, control);
  return true;
}

}  // namespace

namespace internal {

void SetDialogFocus(HWND dialog, HWND control) {
  if (DialogCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  UpdateDefaultLook(dialog, GetFocus());
}

void UpdateDefaultLook(HWND dialog, HWND focus) {
  DialogRecord* record = FindDialog(dialog);
  if (!record) return;
  record->lookFocus = focus;
  HWND wanted{};
  if (IsChild(dialog, focus) && IsPushButton(focus)) {
    wanted = focus;
  } else if (HWND byDefault = GetDlgItem(dialog, record->defaultId);
             record->defaultId && byDefault && IsPushButton(byDefault)) {
    wanted = byDefault;
  }
  // A hidden button shows no look: it keeps the style its template gave it.
  for (HWND c : Controls(dialog)) {
    if (!IsPushButton(c) || !(StyleOf(c) & WS_VISIBLE)) continue;
    bool looksDefault = (DialogCode(c) & DLGC_DEFPUSHBUTTON) != 0;
    if ((c == wanted) != looksDefault) {
      SendMessage(c, BM_SETSTYLE, c == wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
  }
}

}  // namespace internal

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  internal::DialogRecord* record = internal::FindDialog(dialog);
  if (!record || !msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  bool handled = false;
  if (msg->message == WM_KEYDOWN) {
    handled = HandleKey(dialog, msg);
  } else if (msg->message == WM_CHAR || msg->message == WM_SYSCHAR) {
    handled = HandleCharacter(dialog, msg);
  }
  if (!handled) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  // The mouse and the program move the focus too; the default look follows.
  record = internal::FindDialog(dialog);
  if (record && record->lookFocus != GetFocus()) internal::UpdateDefaultLook(dialog, GetFocus());
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  for (HWND c : SearchOrder(Controls(dialog), control, previous != FALSE)) {
    if (Reachable(c) && (StyleOf(c) & WS_TABSTOP)) return c;
  }
  return HWND{};
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = Controls(dialog);
  std::size_t at = IndexOf(controls, control);
  if (at == kNotAmong) return HWND{};
  // The group runs from the last WS_GROUP control at or before `control` to the next one.
  std::size_t begin = at;
  while (begin > 0 && !(StyleOf(controls[begin]) & WS_GROUP))
    --begin;
  std::size_t end = at + 1;
  while (end < controls.size() && !(StyleOf(controls[end]) & WS_GROUP))
    ++end;
  std::vector<HWND> group(controls.begin() + static_cast<std::ptrdiff_t>(begin),
                          controls.begin() + static_cast<std::ptrdiff_t>(end));
  for (HWND c : SearchOrder(group, control, previous != FALSE)) {
    if (Reachable(c)) return c;
  }
  return control;
}

}  // namespace win
