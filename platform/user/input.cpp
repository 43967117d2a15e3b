// Input from the host turned into messages; focus, activation, capture, keyboard state, cursor.
#include <algorithm>
#include <cstdlib>

#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace win {

using internal::HeldWindow;
using internal::State;
using internal::WindowIfAlive;
using internal::WindowObject;
using internal::WindowOrMisuse;

namespace {

// Turns the host's mouse, key and focus events into window messages, and keeps the cursor,
// capture, focus, active window and key state they depend on. Mouse events find their target by
// capture or hit test; keys go to the focus window, or else to the active one; both are posted to
// the queue. Activation and focus messages are sent at once, and a window procedure may destroy
// windows or move the focus while handling them, so handles are often looked up again after a
// send. HostInput wraps the Host functions to update the host after an event.
constexpr DWORD kDoubleClickMs = 500;
// Counted on each axis separately: presses at x 10 and 12 can pair, 10 and 13 cannot.
constexpr int kDoubleClickDistance = 2;

WPARAM MouseKeyFlags() {
  // The live table is used, and HostMouseButton updates it before posting, so a left press carries
  // MK_LBUTTON and its release does not.
  const bool* k = State().keys;
  return (k[VK_LBUTTON] ? MK_LBUTTON : 0) | (k[VK_RBUTTON] ? MK_RBUTTON : 0) |
         (k[VK_MBUTTON] ? MK_MBUTTON : 0) | (k[VK_SHIFT] ? MK_SHIFT : 0) |
         (k[VK_CONTROL] ? MK_CONTROL : 0);
}

// The window a mouse event at screen point p goes to, and its hit-test code.
HWND MouseTarget(POINT p, LRESULT* hit) {
  // A live capture window takes the mouse without a hit test. Reporting HTCLIENT makes PostMouse
  // use client coordinates, which may be negative or beyond the window.
  if (HWND capture = State().capture; WindowIfAlive(capture)) {
    *hit = HTCLIENT;
    return capture;
  }
  // A window answering HTTRANSPARENT (a group box, say) lets the window behind it take the
  // mouse.
  std::vector<HWND> transparent;
  // The limit ends the search when window after window answers HTTRANSPARENT; the event then has
  // no target.
  for (int tries = 0; tries < 64; ++tries) {
    HWND target = internal::WindowAt(p, transparent);
    if (!target || target == State().desktop) return HWND{};
    *hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    // The window procedure has just run for WM_NCHITTEST and may have destroyed its own window.
    if (!WindowIfAlive(target)) return HWND{};
    if (*hit != HTTRANSPARENT) return target;
    transparent.push_back(target);
  }
  return HWND{};
}

void PostMouse(HWND target, LRESULT hit, UINT clientMessage, POINT screen) {
  if (hit == HTCLIENT) {
    POINT client = screen;
    ScreenToClient(target, &client);
    PostMessage(target, clientMessage, MouseKeyFlags(), MAKELPARAM(client.x, client.y));
  } else if (hit != HTNOWHERE) {
    // The non-client mouse messages follow the same order as the client ones, so a fixed offset
    // converts them: WM_LBUTTONDOWN 0x201 becomes 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN.
    // These carry the hit code and screen coordinates.
    UINT nc = clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    PostMessage(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  }
}

void SendToTopLevel(UINT message, WPARAM wParam) {
  // Works on a copy, since a handler may create, destroy or reorder top-level windows during the
  // loop.
  std::vector<HWND> windows = State().topLevel;
  for (HWND h : windows) {
    if (WindowIfAlive(h)) SendMessage(h, message, wParam, 0);
  }
}

}  // namespace

// ---- Focus and activation -----------------------------------------------------------------------

namespace internal {

void ActivateWindow(HWND hwnd, WPARAM how) {
  UserState& s = State();
  HWND old = s.active;
  if (hwnd == old) return;
  if (!s.appActive) {
    s.appActive = true;
    SendToTopLevel(WM_ACTIVATEAPP, TRUE);
  }
  if (WindowIfAlive(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hwnd.raw));
  }
  // The messages above may have destroyed the new window.
  if (!WindowIfAlive(hwnd)) return;
  // Set before the messages below, so that their handlers see the new active window and a nested
  // call for the same window returns at once.
  s.active = hwnd;
  // SWP_NOACTIVATE leaves this a change of front-to-back order only, without starting another
  // activation from inside this one.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The window that becomes active may realize its own palette now, as in Windows.
  SendMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessage(hwnd, WM_ACTIVATE, how, static_cast<LPARAM>(old.raw));
}

void ActivateNextTopLevel(HWND leaving) {
  UserState& s = State();
  for (HWND h : s.topLevel) {
    if (h != leaving && HeldWindow(h).visible && !(HeldWindow(h).style & WS_DISABLED)) {
      // Activation reorders the list being walked, so the loop must not continue after it.
      ActivateWindow(h, WA_ACTIVE);
      return;
    }
  }
  DeactivateApp();
}

void DeactivateApp() {
  UserState& s = State();
  HWND old = s.active;
  // Cleared before the sends, so handlers already find no active window.
  s.active = HWND{};
  if (WindowIfAlive(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  // A null handle skips the activation part of SetFocus, leaving only WM_KILLFOCUS for the window
  // that had the focus.
  SetFocus(HWND{});
  if (s.appActive) {
    s.appActive = false;
    SendToTopLevel(WM_ACTIVATEAPP, FALSE);
  }
}

}  // namespace internal

HWND SetFocus(HWND hwnd) {
  internal::UserState& s = State();
  HWND old = s.focus;
  if (hwnd == old) return old;
  if (hwnd) {
    if (!WindowOrMisuse(hwnd)) return HWND{};
    HWND top = internal::TopLevelOf(hwnd);
    // The focus window must lie in the active top-level window. A WM_ACTIVATE handler may itself
    // set the focus, so the focus is read again below: there may be nothing left to do, or a
    // different window may have to hear WM_KILLFOCUS.
    if (top != s.active) internal::ActivateWindow(top, WA_ACTIVE);
    if (s.focus == hwnd) return old;
    old = s.focus;
  }
  s.focus = hwnd;
  if (WindowIfAlive(old)) SendMessage(old, WM_KILLFOCUS, HandleParam(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed this window; WM_SETFOCUS
  // would then be false news.
  if (WindowIfAlive(hwnd) && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, HandleParam(old), 0);
  return old;
}

HWND GetFocus() {
  return State().focus;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = State().active;
  HWND top = internal::TopLevelOf(hwnd);
  if (top) internal::ActivateWindow(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  return State().active;
}

HWND SetCapture(HWND hwnd) {
  HWND old = State().capture;
  if (WindowOrMisuse(hwnd)) State().capture = hwnd;
  return old;
}

BOOL ReleaseCapture() {
  State().capture = HWND{};
  return TRUE;
}

HWND GetCapture() {
  return State().capture;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  WindowObject* w = WindowIfAlive(hwnd);
  // Descendants at any depth count, but a window is not its own child. The climb stops at a
  // top-level window, whose parent is not considered.
  while (w && !w->topLevel()) {
    if (w->parent == parent) return TRUE;
    w = WindowIfAlive(w->parent);
  }
  return FALSE;
}

// ---- Keyboard ----------------------------------------------------------------------------------

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // The high bit makes the result negative for a key that is down; the low toggle bit stays 0.
  // This table follows the messages taken from the queue, so it can lag behind GetAsyncKeyState.
  return State().messageKeys[virtualKey] ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return State().keys[virtualKey] ? static_cast<short>(0x8000) : 0;
}

namespace {

// The character a key gives on a US keyboard with the current shift state; 0 for none.
int CharacterOf(int vk, bool shift) {
  // Letter key codes equal the capital letters, so an unshifted 'A' gives 65 - 65 + 97 = 97, 'a'.
  // Caps Lock has no effect.
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
  // The digit indexes the string of shifted characters: Shift with 2 picks index 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  struct Oem {
    int vk;
    char plain, shifted;
  };
  static constexpr Oem kOem[] = {
      {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
      {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
      {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
      {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_SPACE, ' ', ' '},
      {VK_RETURN, '\r', '\r'},  {VK_ESCAPE, 0x1B, 0x1B},   {VK_TAB, '\t', '\t'},
      {VK_BACK, '\b', '\b'},
  };
  for (const Oem& o : kOem) {
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  }
  return 0;
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // Shift and Ctrl are taken as of the message being handled, not as they are now, so fast typing
  // keeps its capitals.
  const bool* k = State().messageKeys;
  int vk = static_cast<int>(msg->wParam);
  int ch = CharacterOf(vk, k[VK_SHIFT]);
  // Ctrl without Alt turns letters into control codes: Ctrl+C gives 67 - 65 + 1 = 3. Enter,
  // Backspace and Escape keep their characters; other keys, Tab included, give none.
  if (k[VK_CONTROL] && !k[VK_MENU]) {
    if (vk >= 'A' && vk <= 'Z') {
      ch = vk - 'A' + 1;
    } else if (ch != '\r' && ch != '\b' && ch != 0x1B) {
      ch = 0;
    }
  }
  if (ch == 0) return FALSE;
  UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character comes next, before anything queued after the key.
  MSG m = *msg;
  // The copy keeps the key's window and lParam; only the message and wParam change.
  m.message = message;
  m.wParam = static_cast<WPARAM>(ch);
  State().queue.push_front(m);
  return TRUE;
}

// ---- Cursor ------------------------------------------------------------------------------------

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = State().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Moving the cursor is a mouse move like any other for the window under it.
  platform::HostMouseMove(x, y);
  return TRUE;
}

}  // namespace win

namespace platform {

using namespace win;

void HostMouseMove(int x, int y) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // On a 640-pixel-wide screen x ends up in 0 to 639. The inner max keeps the upper bound from
  // falling below 0, since std::clamp needs ordered bounds.
  POINT p{std::clamp(x, 0, std::max(w - 1, 0)), std::clamp(y, 0, std::max(h - 1, 0))};
  State().cursor = p;
  LRESULT hit = HTNOWHERE;
  if (HWND target = MouseTarget(p, &hit)) {
    // A window holding the capture chooses its cursor itself.
    if (!WindowIfAlive(State().capture)) {
      SendMessage(target, WM_SETCURSOR, HandleParam(target), MAKELPARAM(hit, WM_MOUSEMOVE));
    }
    // The WM_SETCURSOR handler may have destroyed the target.
    if (WindowIfAlive(target)) PostMouse(target, hit, WM_MOUSEMOVE, p);
  }
}

void HostMouseButton(MouseButton button, Press press, int x, int y) {
  if (State().cursor != POINT{x, y}) HostMouseMove(x, y);
  // Read back from the state because HostMouseMove clamps the point to the screen.
  POINT p = State().cursor;
  static constexpr int kKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  auto index = static_cast<std::size_t>(button);
  // Recorded before the target is looked for, so the table stays right even when no window takes
  // the event.
  State().keys[kKeys[index]] = press == Press::Down;
  LRESULT hit = HTNOWHERE;
  HWND target = MouseTarget(p, &hit);
  if (!target) return;
  // Down, up and double click are consecutive message numbers for each button, such as 0x201,
  // 0x202 and 0x203 for the left, hence the 1 here and the 2 below.
  UINT message = kDown[index] + (press == Press::Down ? 0 : 1);
  if (press == Press::Down) {
    HWND top = internal::TopLevelOf(target);
    if (top && top != State().active && IsWindowEnabled(top)) {
      internal::ActivateWindow(top, WA_CLICKACTIVE);
      if (!WindowIfAlive(target)) return;
    }
    auto& last = State().lastClick;
    DWORD now = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x10 is
    // 0x110, or 272 ms, still within the limit.
    bool twice = last.hwnd == target && last.message == kDown[index] &&
                 now - last.time <= kDoubleClickMs &&
                 std::abs(last.at.x - p.x) <= kDoubleClickDistance &&
                 std::abs(last.at.y - p.y) <= kDoubleClickDistance;
    // The frame and caption always hear double clicks; the client area when its class asks.
    if (twice && (hit != HTCLIENT || (HeldWindow(target).classStyle & CS_DBLCLKS))) {
      message = kDown[index] + 2;
      // Forgetting the pair makes a third quick press start a new one instead of counting as
      // another double click.
      last = {};
    } else {
      last = {target, kDown[index], now, p};
    }
  }
  PostMouse(target, hit, message, p);
}

void HostKey(int virtualKey, Press press) {
  if (virtualKey <= 0 || virtualKey > 255) return;
  internal::UserState& s = State();
  bool down = press == Press::Down;
  // Read before the table is overwritten: it tells an automatic repeat from a first press.
  bool wasDown = s.keys[virtualKey];
  s.keys[virtualKey] = down;
  HWND target = s.focus;
  // Alt held without Ctrl makes system keys. Alt is also tested by code because on its release the
  // table already says it is up.
  bool sys =
      (s.keys[VK_MENU] && !s.keys[VK_CONTROL]) || virtualKey == VK_MENU || virtualKey == VK_F10;
  if (!WindowIfAlive(target)) {
    // Without a focus window the active window hears the keyboard as system keys.
    target = s.active;
    sys = true;
  }
  if (!WindowIfAlive(target)) return;
  UINT message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // The low word is a repeat count of 1, bit 29 means Alt is down, bit 30 that the key was down
  // before, and bit 31 that it is going up. A release sets both top bits, so without Alt it gives
  // 0xC0000001.
  DWORD flags = 1;
  if (s.keys[VK_MENU]) flags |= 1u << 29;
  if (wasDown) flags |= 1u << 30;
  if (!down) flags |= 3u << 30;
  PostMessage(target, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(flags));
}

void HostFocus(HWND window) {
  HWND top = internal::TopLevelOf(window);
  // A window disabled behind a modal dialog does not take the activation from it.
  if (top && HeldWindow(top).visible && IsWindowEnabled(top))
    internal::ActivateWindow(top, WA_ACTIVE);
}

void HostFocusLost() {
  internal::DeactivateApp();
}

void HostCloseRequest(HWND window) {
  // Posted rather than sent, so the window answers from its own message loop and may refuse to
  // close.
  if (WindowIfAlive(window)) PostMessage(window, WM_CLOSE, 0, 0);
}

void HostEndRequest() {
  EndRun(0);
}

namespace {

// Each event is handed on, and what it changed shown at once: the backend goes on with its
// events knowing where the windows stand.
class HostInput final : public InputSink {
 public:
  void MouseMove(int x, int y) override { ThenShowHost(HostMouseMove, x, y); }
  void Button(MouseButton button, Press press, int x, int y) override {
    ThenShowHost(HostMouseButton, button, press, x, y);
  }
  void Key(int virtualKey, Press press) override { ThenShowHost(HostKey, virtualKey, press); }
  void Focus(HWND window) override { ThenShowHost(HostFocus, window); }
  void FocusLost() override { ThenShowHost(HostFocusLost); }
  void CloseRequest(HWND window) override { ThenShowHost(HostCloseRequest, window); }
  void EndRequest() override { ThenShowHost(HostEndRequest); }
  void ScreenResized() override { ThenShowHost(HostScreenResized); }

 private:
  template <typename... Args>
  static void ThenShowHost(void (*event)(Args...), Args... args) {
    event(args...);
    // The backend is looked up after the event has run, so the one in use by then is shown the
    // result.
    if (HaveBackend()) ShowHost(ActiveBackend());
  }
};

}  // namespace

InputSink& WindowSystemInput() {
  static HostInput input;
  return input;
}

}  // namespace platform
