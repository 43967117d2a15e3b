// Window classes and windows: creation, destruction, visibility, position, z-order.
#include <algorithm>
#include <cctype>
#include <cstring>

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

// Turns window handles into changes of shared records: State() holds the classes under lower-case
// names and the top-level list, and each window record holds its own children, both lists running
// front to back. CreateWindowEx copies a class into a new record, puts it among its siblings and
// sends the creation messages; SetWindowPos and ShowWindow then change it, and DestroyWindow takes
// it and its children out again. Handlers run by SendMessage can destroy the very window at work,
// which is why creating, showing and moving check the handle again after sending. The geometry
// functions and WindowAt read the same rectangles and lists.
std::string Lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void Notify() {
  platform::SceneChanged();
}

// Returns the live list, not a copy, so Restack and DestroyWindow edit the real order through it.
// A child's parent must still be in the handle table.
std::vector<HWND>& SiblingList(WindowObject& w) {
  if (w.topLevel()) return State().topLevel;
  return HeldWindow(w.parent).children;
}

// Puts a window into its sibling list: at the front of its band (among top-level windows the
// topmost ones form the front band), right behind `insertAfter`, or at the back of its band.
void Restack(WindowObject& w, HWND insertAfter) {
  std::vector<HWND>& list = SiblingList(w);
  // Taking the window out first keeps it from being counted in the positions worked out below, and
  // lets one routine serve both new and already listed windows.
  std::erase(list, w.self);
  std::ptrdiff_t bandBegin = 0;
  auto bandEnd = static_cast<std::ptrdiff_t>(list.size());
  // With the list [T, P1, P2], where only T is topmost, the first plain index is 1. A plain window
  // gets the band 1 to 3 and a topmost one the band 0 to 1. Children have a single band, the whole
  // list.
  if (w.topLevel()) {
    auto firstPlain =
        std::find_if(list.begin(), list.end(), [](HWND h) { return !HeldWindow(h).topmost(); });
    (w.topmost() ? bandEnd : bandBegin) = firstPlain - list.begin();
  }
  std::ptrdiff_t at = bandBegin;
  if (insertAfter == HWND_BOTTOM) {
    at = bandEnd;
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
             insertAfter != HWND_NOTOPMOST) {
    auto it = std::find(list.begin(), list.end(), insertAfter);
    // A window that isn't in this list, such as one with another parent, sends the moved window to
    // the back of its band.
    at = it == list.end() ? bandEnd : (it - list.begin()) + 1;
    // Keeps the bands apart: in [T, P1, P2], a topmost window asked to go behind P2 would land at
    // 3 and is pulled back to 1, right behind T.
    at = std::clamp(at, bandBegin, bandEnd);
  }
  list.insert(list.begin() + at, w.self);
}

void SendSizeAndMove(WindowObject& w, bool moved, bool sized) {
  RECT client;
  GetClientRect(w.self, &client);
  if (moved) {
    // WM_MOVE carries the client area's corner, not the window's: in screen coordinates for a
    // top-level window, in the parent's client coordinates for a child.
    POINT origin = w.topLevel() ? internal::ClientOrigin(w) : POINT{};
    if (!w.topLevel()) {
      RECT insets = internal::ClientInsets(w);
      origin = {w.rect.left + insets.left, w.rect.top + insets.top};
    }
    SendMessage(w.self, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (sized && IsWindow(w.self)) {
    SendMessage(w.self, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
}

// A child's old place must be drawn again by its parent. Top-level windows own their surfaces,
// so what one uncovers is composed from the others without any repaint.
void InvalidateParentArea(WindowObject& w) {
  if (w.topLevel()) return;
  // A child's rect is already in its parent's client coordinates, so it is passed on unchanged. A
  // caller that moves the window must call this while rect still holds the old place.
  RECT r = w.rect;
  InvalidateRect(w.parent, &r, TRUE);
}

}  // namespace

// ---- Classes --------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wndClass) {
  if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc) return 0;
  // Lower-casing the key here and in each lookup makes class names match whatever their case, so a
  // second registration that differs only in case fails with 0.
  std::string key = Lower(wndClass->lpszClassName);
  if (State().classes.contains(key)) return 0;
  internal::WindowClass c{*wndClass, wndClass->lpszClassName,
                          wndClass->lpszMenuName ? wndClass->lpszMenuName : ""};
  // The caller's strings may not outlive this call. The record keeps its own copies and drops the
  // borrowed pointers; GetClassInfo fills them in again from those copies.
  c.wndClass.lpszClassName = nullptr;
  c.wndClass.lpszMenuName = nullptr;
  State().classes.emplace(key, std::move(c));
  return static_cast<ATOM>(State().classes.size());
}

// Windows already made from the class keep working, since CreateWindowEx copied what they need
// into their own records.
BOOL UnregisterClass(const char* className, HINSTANCE) {
  return State().classes.erase(Lower(className)) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* wndClass) {
  auto it = State().classes.find(Lower(className));
  if (it == State().classes.end()) return FALSE;
  *wndClass = it->second.wndClass;
  // Both names point into the class record, so the caller may use them only while the class stays
  // registered.
  wndClass->lpszClassName = it->second.name.c_str();
  wndClass->lpszMenuName = it->second.menuName.empty() ? nullptr : it->second.menuName.c_str();
  return TRUE;
}

// ---- Creation and destruction ----------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, int id, HINSTANCE instance,
                    void* param) {
  auto cls = State().classes.find(Lower(className));
  if (cls == State().classes.end()) return HWND{};
  // A child can't exist without a live parent. Other windows may name none, but a parent that is
  // given must be a window.
  if ((style & WS_CHILD) && !WindowOrMisuse(parent)) return HWND{};
  if (!(style & WS_CHILD) && parent && !WindowOrMisuse(parent)) return HWND{};

  auto object = std::make_unique<WindowObject>();
  WindowObject& w = *object;
  // All that the window needs from the class is copied before the first message goes out, because
  // a handler may register or unregister classes and make the iterator useless.
  w.className = cls->second.name;
  w.title = windowName ? windowName : "";
  w.classStyle = cls->second.wndClass.style;
  w.background = cls->second.wndClass.hbrBackground;
  w.cursor = cls->second.wndClass.hCursor;
  w.proc = cls->second.wndClass.lpfnWndProc;
  // The window starts hidden even when WS_VISIBLE was asked for. ShowWindow sets the bit at the
  // end, once the creation messages have been handled.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.id = (style & WS_CHILD) ? id : 0;
  w.parent = (style & WS_CHILD) ? parent : State().desktop;
  if (!(style & WS_CHILD)) {
    // Overlapped windows without a given place are stacked down and to the right of the screen's
    // corner, as the first default position.
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (x == CW_USEDEFAULT) x = y = 0;
    // A default width also decides the height, whatever was passed for it: on a 640 by 480 screen
    // the window becomes 480 by 360.
    if (width == CW_USEDEFAULT) {
      width = screenW * 3 / 4;
      height = screenH * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  // Negative sizes become empty rather than inverted: x = 10 with width = -5 gives left and right
  // both 10.
  w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // The handle table owns the record from here on, so the window is reached through its handle.
  HWND hwnd = HandleTable::Get().Add<HandleKind::Window>(std::move(object));
  if (!hwnd) return HWND{};
  WindowObject& created = HeldWindow(hwnd);
  // Must be set before Restack, which puts w.self into the sibling list.
  created.self = hwnd;
  // A new top-level window comes in front; a new child goes behind its siblings, so a dialog's
  // controls stand in the order of their template, the first at the top.
  Restack(created, created.topLevel() ? HWND_TOP : HWND_BOTTOM);

  // Lives on this stack frame and borrows the caller's strings, so a handler may use it only
  // during WM_NCCREATE and WM_CREATE. It carries the place and size after defaults were filled in,
  // and the style as it was asked for, WS_VISIBLE included.
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.id = id;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  auto csParam = reinterpret_cast<LPARAM>(&cs);
  // Creation stops if WM_NCCREATE returns 0, if that handler destroyed the window, or if WM_CREATE
  // returns -1. WM_CREATE isn't sent in the first two cases.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, csParam) || !IsWindow(hwnd) ||
      SendMessage(hwnd, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(hwnd);
    return HWND{};
  }
  // A WM_CREATE handler may destroy its own window and still return success.
  if (!IsWindow(hwnd)) return HWND{};
  SendSizeAndMove(HeldWindow(hwnd), true, true);
  Notify();
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : HWND{};
}

// Order matters here: the window is hidden and told WM_DESTROY while its children still exist,
// then the children go, then WM_NCDESTROY arrives with the handle still valid. Only after that are
// its queued messages and timers purged and the record removed. The desktop can't be destroyed.
BOOL DestroyWindow(HWND hwnd) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || hwnd == State().desktop) return FALSE;
  // A handler that calls DestroyWindow on the same window during its destruction gets TRUE at
  // once, which stops endless recursion.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->visible) ShowWindow(hwnd, SW_HIDE);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // Children go after their parent has been told, front to back.
  std::vector<HWND> children = HeldWindow(hwnd).children;
  // Runs over a copy, because each destroyed child erases itself from the real list. A handler may
  // also have destroyed a later child already, hence the check.
  for (HWND child : children) {
    if (WindowIfAlive(child)) DestroyWindow(child);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  internal::PurgeWindow(hwnd);
  std::erase(SiblingList(HeldWindow(hwnd)), hwnd);
  HandleTable::Get().Remove(hwnd);
  Notify();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return WindowIfAlive(hwnd) != nullptr;
}

HWND GetDesktopWindow() {
  return State().desktop;
}

HWND GetParent(HWND hwnd) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || w->topLevel()) return HWND{};
  return w->parent;
}

// Answers two questions only: the front-most child, and the sibling directly behind this window.
// Other commands, and the last sibling, give a null handle.
HWND GetWindow(HWND hwnd, UINT cmd) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return HWND{};
  if (cmd == GW_CHILD) return w->children.empty() ? HWND{} : w->children.front();
  if (cmd != GW_HWNDNEXT) return HWND{};
  const std::vector<HWND>& siblings = SiblingList(*w);
  auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  return at == siblings.end() || at + 1 == siblings.end() ? HWND{} : *(at + 1);
}

int GetDlgCtrlID(HWND hwnd) {
  WindowObject* w = WindowOrMisuse(hwnd);
  return w ? w->id : 0;
}

// Searches direct children only, front to back, so the front-most one wins when several share an
// id.
HWND GetDlgItem(HWND dialog, int id) {
  WindowObject* w = WindowOrMisuse(dialog);
  if (!w) return HWND{};
  for (HWND child : w->children) {
    if (HeldWindow(child).id == id) return child;
  }
  return HWND{};
}

// ---- Visibility and state ---------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return FALSE;
  bool wasVisible = w->visible;
  bool show = command != SW_HIDE;
  if (show != wasVisible) {
    // Sent only on a real change, and before the record changes, so the handler still finds the
    // old visibility.
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The handler may have destroyed the window, so the old pointer can't be used any more.
    w = WindowOrMisuse(hwnd);
    if (!w) return wasVisible;
    w->visible = show;
    if (show) {
      w->style |= WS_VISIBLE;
      InvalidateRect(hwnd, nullptr, TRUE);
    } else {
      w->style &= ~WS_VISIBLE;
      InvalidateParentArea(*w);
    }
    Notify();
  }
  // These commands leave the active window alone. Any other showing command activates a top-level
  // window, even one that was visible already.
  bool activates = command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                   command != SW_SHOWMINNOACTIVE;
  if (w->topLevel()) {
    if (show && activates) {
      internal::ActivateWindow(hwnd, WA_ACTIVE);
    } else if (!show && State().active == hwnd) {
      internal::ActivateNextTopLevel(hwnd);
    }
  }
  if (!show) {
    // Focus and capture do not stay in a hidden window.
    HWND focus = State().focus;
    // Walks up from the focused window, so hiding a dialog also takes the focus from a control
    // inside it, at whatever depth.
    for (HWND h = focus; h && h != State().desktop; h = HeldWindow(h).parent) {
      if (h == hwnd) {
        SetFocus(HWND{});
        break;
      }
    }
    if (State().capture == hwnd) ReleaseCapture();
  }
  return wasVisible ? TRUE : FALSE;
}

// A window counts as visible only if it and all its ancestors up to the desktop are shown. A dead
// handle anywhere on the way gives FALSE.
BOOL IsWindowVisible(HWND hwnd) {
  for (WindowObject* w = WindowIfAlive(hwnd); w; w = WindowIfAlive(w->parent)) {
    if (w->self == State().desktop) return TRUE;
    if (!w->visible) return FALSE;
  }
  return FALSE;
}

// Returns whether the window was disabled before, so FALSE is the normal answer for disabling an
// enabled window.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing to change, so no WM_ENABLE: enabling an enabled window compares false with false and
  // leaves here with FALSE.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    // The bit is set before focus and capture are given up, so a handler that runs because of it
    // already finds the window disabled.
    w->style |= WS_DISABLED;
    if (State().focus == hwnd) SetFocus(HWND{});
    if (State().capture == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowObject* w = WindowOrMisuse(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- Position and z-order ---------------------------------------------------------------------

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // Neither the z-order nor the active window changes, so the null insertAfter is never used.
  return SetWindowPos(hwnd, HWND{}, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || hwnd == State().desktop) return FALSE;
  RECT old = w->rect;
  RECT next = old;
  if (!(flags & SWP_NOMOVE)) {
    // The move keeps the old size and the sizing below keeps the new corner. From {10, 10, 110,
    // 60}, moving to (50, 20) gives {50, 20, 150, 70}; a size of 30 by 40 then gives {50, 20, 80,
    // 60}.
    next.right = x + (old.right - old.left);
    next.bottom = y + (old.bottom - old.top);
    next.left = x;
    next.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    next.right = next.left + std::max(width, 0);
    next.bottom = next.top + std::max(height, 0);
  }
  bool moved = next.left != old.left || next.top != old.top;
  bool sized = (next.right - next.left) != (old.right - old.left) ||
               (next.bottom - next.top) != (old.bottom - old.top);
  if (moved || sized) {
    // Must come before rect is replaced, since it marks the place the window is leaving.
    if (w->visible && !(flags & SWP_NOREDRAW)) InvalidateParentArea(*w);
    w->rect = next;
    // Only a surface that already exists is resized. One not made yet gets the current size when
    // SurfaceOf first creates it.
    if (sized && w->surface) internal::SizeSurface(*w);
    if (w->visible && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (!(flags & SWP_NOZORDER)) {
    // The topmost flag changes before Restack, which chooses the band by it.
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    Restack(*w, insertAfter);
    if (w->visible) InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (moved || sized) SendSizeAndMove(*w, moved, sized);
  // WM_MOVE or WM_SIZE may have destroyed the window, so from here on it is looked up again by its
  // handle.
  if (!IsWindow(hwnd)) return FALSE;
  Notify();
  // Showing wins if both flags are set. With neither, a visible top-level window is still
  // activated unless SWP_NOACTIVATE forbids it.
  if (flags & SWP_SHOWWINDOW) {
    ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if (flags & SWP_HIDEWINDOW) {
    ShowWindow(hwnd, SW_HIDE);
  } else if (!(flags & SWP_NOACTIVATE) && HeldWindow(hwnd).topLevel() && HeldWindow(hwnd).visible) {
    internal::ActivateWindow(hwnd, WA_ACTIVE);
  }
  return TRUE;
}

// The zeros are ignored because of the flags. A plain window only reaches the front of its band,
// behind the topmost ones, and a visible top-level window is activated as well.
BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- Geometry -------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || !rect) return FALSE;
  *rect = internal::ScreenRect(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || !rect) return FALSE;
  RECT insets = internal::ClientInsets(*w);
  // The client area always starts at (0, 0), so only its size is worked out. A 200 by 100 window
  // with insets of 4 left, right and below and 30 above gives 192 by 66; insets larger than the
  // window give 0.
  LONG width = (w->rect.right - w->rect.left) - insets.left - insets.right;
  LONG height = (w->rect.bottom - w->rect.top) - insets.top - insets.bottom;
  *rect = {0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || !point) return FALSE;
  // With the client corner at (104, 80) on the screen, the client point (10, 5) becomes (114, 85).
  // ScreenToClient undoes exactly this.
  POINT origin = internal::ClientOrigin(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || !point) return FALSE;
  POINT origin = internal::ClientOrigin(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

namespace internal {

// Takes p in screen coordinates. Windows in passOver are skipped as if absent, so the point falls
// through to what lies behind them or to their parent.
HWND WindowAt(POINT p, const std::vector<HWND>& passOver) {
  auto contains = [](const RECT& r, POINT q) {
    // Right and bottom edges lie outside, so two windows that share an edge never both contain a
    // point.
    return q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom;
  };
  // As in Windows, hidden and disabled windows are never the window at a point.
  auto candidate = [&](HWND h, POINT q) {
    WindowObject& w = HeldWindow(h);
    return w.visible && !(w.style & WS_DISABLED) && contains(w.rect, q) &&
           std::find(passOver.begin(), passOver.end(), h) == passOver.end();
  };
  // The list runs front to back, so the first hit is the window on top.
  for (HWND top : State().topLevel) {
    if (!candidate(top, p)) continue;
    HWND found = top;
    // Descend into the front-most child under the point.
    for (bool descended = true; descended;) {
      descended = false;
      POINT origin = ClientOrigin(HeldWindow(found));
      // Child rectangles are relative to their parent's client area, so the point is converted
      // again at each level down.
      POINT local{p.x - origin.x, p.y - origin.y};
      for (HWND child : HeldWindow(found).children) {
        if (candidate(child, local)) {
          found = child;
          descended = true;
          break;
        }
      }
    }
    return found;
  }
  return State().desktop;
}

}  // namespace internal

HWND WindowFromPoint(POINT p) {
  return internal::WindowAt(p, {});
}

// ---- Text and long values ---------------------------------------------------------------------

int GetWindowText(HWND hwnd, char* buffer, int size) {
  // The text is asked for by message rather than read from the record, so a window procedure can
  // give its own answer.
  if (!buffer || size <= 0) return 0;
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetClassName(HWND hwnd, char* buffer, int size) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Leaves room for the closing zero: "Button" with size 4 is cut to "But" and 3 is returned.
  std::size_t n = std::min<std::size_t>(w->className.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, w->className.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// An invalid window or unknown index gives 0, which can't be told apart from a stored value of 0.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    case GWL_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      // The visible bit follows the window's real state whatever the caller passes; showing and
      // hiding go through ShowWindow.
      w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->visible ? WS_VISIBLE : 0);
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      w->id = static_cast<int>(value);
      break;
    case GWLP_USERDATA:
      w->userData = value;
      break;
    case GWLP_WNDPROC:
      // Later messages go to the new procedure. The old one is returned, so the caller can pass
      // messages on to it or put it back.
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      return 0;
  }
  return old;
}

}  // namespace win
