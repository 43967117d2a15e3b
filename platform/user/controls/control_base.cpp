// The parts every standard control shares, and the registration of their classes.
#include "platform/user/internal/control_base.h"

#include <algorithm>
#include <vector>

#include "platform/user/internal/user_state.h"

namespace win::internal {

// The pointer is borrowed from the window and is null when the window is gone or has no record, so
// callers test it before use.
ClassRecord* ClassRecordOf(HWND hwnd) {
  WindowObject* w = WindowIfAlive(hwnd);
  return w ? w->classRecord.get() : nullptr;
}

// Takes ownership of the record. If the window is already gone, the record is freed when this
// returns.
void SetClassRecord(HWND hwnd, std::unique_ptr<ClassRecord> record) {
  if (WindowObject* w = WindowIfAlive(hwnd)) w->classRecord = std::move(record);
}

namespace {

// The kind matters as well as the lifetime: a live brush handle passed as a font is refused. found
// is read only after KindOf succeeds, since nothing sets it before.
bool IsLive(std::uint32_t raw, HandleKind kind) {
  HandleKind found;
  return HandleTable::Get().KindOf(raw, &found) && found == kind;
}

}  // namespace

void RegisterControlClasses() {
  struct Class {
    const char* name;
    WNDPROC proc;
    UINT style;
  };
  static constexpr Class kClasses[] = {
      {"Button", ButtonProc, CS_DBLCLKS},
      {"Static", StaticProc, 0},
      {"Edit", EditProc, 0},
      {"ListBox", ListBoxProc, CS_DBLCLKS},
  };
  for (const Class& c : kClasses) {
    WNDCLASS wc;
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.lpszClassName = c.name;
    RegisterClass(&wc);
  }
}

FontSelection::FontSelection(HDC hdc, HFONT font) : hdc_(hdc) {
  // A font deleted while a control still refers to it falls back to the system font here, so text
  // can still be drawn and measured.
  HGDIOBJ chosen =
      font && IsLive(font.raw, HandleKind::Font) ? HGDIOBJ{font} : GetStockObject(SYSTEM_FONT);
  old_ = SelectObject(hdc, chosen);
}

FontSelection::~FontSelection() {
  // Puts the earlier font back, so the device context must outlive this object.
  if (old_) SelectObject(hdc_, old_);
}

HFONT FontFromParam(WPARAM wParam) {
  HFONT font = HandleFromParam<HFONT>(wParam);
  return IsLive(font.raw, HandleKind::Font) ? font : HFONT{};
}

HICON IconFromParam(WPARAM wParam) {
  HICON icon = HandleFromParam<HICON>(wParam);
  return IsLive(icon.raw, HandleKind::Icon) ? icon : HICON{};
}

HBRUSH ControlColors(HWND hwnd, HDC hdc, int ctlColorType, int backgroundColor) {
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(backgroundColor));
  HBRUSH own = GetSysColorBrush(backgroundColor);
  HWND parent = GetParent(hwnd);
  if (!parent) return own;
  // The defaults are set before the parent is asked, so a parent that ignores the message leaves
  // them standing, while one that sets its own colours on hdc overrides them.
  LRESULT answer =
      SendMessage(parent, WM_CTLCOLOR, HandleParam(hdc), MakeCtlColorParam(hwnd, ctlColorType));
  HBRUSH chosen = SysColorBrushOf(HBRUSH{static_cast<std::uint32_t>(answer)});
  // A zero answer, or a handle that is not a live brush, gives the default background brush.
  return chosen && IsLive(chosen.raw, HandleKind::Brush) ? chosen : own;
}

void NotifyParent(HWND hwnd, WORD code) {
  // An earlier notification may have destroyed the control.
  if (!IsWindow(hwnd)) return;
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The identifier goes in the low word and the code in the high word: code 0x0300 from control 5
  // arrives as 0x03000005. The parent handles the message before SendMessage returns, so it may
  // have destroyed the control by then.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
              static_cast<LPARAM>(hwnd.raw));
}

std::string WindowText(HWND hwnd) {
  int length = GetWindowTextLength(hwnd);
  if (length <= 0) return {};
  // One extra byte holds the terminator that GetWindowText writes; the returned string is cut to
  // the count it reports.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  int got = GetWindowText(hwnd, buffer.data(), length + 1);
  return std::string(buffer.data(), static_cast<std::size_t>(std::max(got, 0)));
}

}  // namespace win::internal
