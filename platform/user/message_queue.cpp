// The message queue, timers and the bookkeeping of windows that need painting.
#include <algorithm>
#include <cstdio>

#include "platform/kernel/clock.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace win {

using internal::State;
using internal::WindowIfAlive;
using internal::WindowObject;
using internal::WindowOrMisuse;

namespace {

// Both bounds at zero mean no filter. Otherwise the bounds are inclusive, so WM_PAINT to WM_PAINT
// picks out that one message.
bool InFilter(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// A null filter takes everything, messages posted to no window included. Otherwise the filter
// window and the windows inside it match.
bool ForWindow(HWND target, HWND filter) {
  return !filter || target == filter || IsChild(filter, target);
}

void PumpHost() {
  if (!platform::HaveBackend()) return;
  platform::Backend& backend = platform::ActiveBackend();
  platform::ShowHost(backend);
  backend.PumpEvents(platform::WindowSystemInput());
}

// The time and cursor are those of the call. A posted message therefore carries the moment of
// posting, while the paint, timer and quit messages PeekMessage makes carry the moment it was
// asked.
MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = State().cursor;
  return m;
}

// Front-most window, parents before their children, whose client area needs painting.
HWND FindInvalid(const std::vector<HWND>& windows, HWND filter) {
  for (HWND h : windows) {
    WindowObject* w = WindowOrMisuse(h);
    // A hidden window hides its whole subtree from the search. Its update area stays recorded and
    // is found once it is visible.
    if (!w->visible) continue;
    if (w->update && ForWindow(h, filter)) return h;
    // The children are searched even if this window fails the filter, since the filter may name
    // one of them.
    if (HWND child = FindInvalid(w->children, filter)) return child;
  }
  return HWND{};
}

HWND NextInvalid(HWND filter) {
  if (HWND h = FindInvalid(State().topLevel, filter)) return h;
  WindowObject* desktop = WindowOrMisuse(State().desktop);
  // The desktop comes last, after the trees of all top-level windows.
  if (desktop->update && ForWindow(State().desktop, filter)) return State().desktop;
  return HWND{};
}

// The pointer leads into the timer list, so use it before timers are added or removed.
internal::Timer* NextDueTimer(HWND filter, DWORD now) {
  internal::Timer* best = nullptr;
  for (internal::Timer& t : State().timers) {
    if (!ForWindow(t.hwnd, filter)) continue;
    // The signed difference keeps the order right when the 32-bit tick count wraps: now 5 and due
    // 0xFFFFFFF0 give 21, so the timer is due. It holds for spans below 2^31 ms.
    if (static_cast<std::int32_t>(now - t.due) < 0) continue;
    if (!best || static_cast<std::int32_t>(t.due - best->due) < 0) best = &t;
  }
  return best;
}

// The area is in the client coordinates of w. Each level clips it to its own client area, and a
// branch ends where nothing is left.
void InvalidateTree(WindowObject& w, const RECT& area, bool erase) {
  RECT client;
  GetClientRect(w.self, &client);
  RECT clipped;
  if (!IntersectRect(&clipped, &area, &client)) return;
  RECT merged;
  // One bounding rectangle stands for all invalid parts: (0,0)-(10,10) joined with
  // (90,90)-(100,100) becomes (0,0)-(100,100).
  UnionRect(&merged, w.update ? &*w.update : &clipped, &clipped);
  w.update = merged;
  // A request to erase sticks until the area is validated; a later call without erase does not
  // withdraw it.
  w.eraseNeeded = w.eraseNeeded || erase;
  for (HWND child : w.children) {
    WindowObject* c = WindowOrMisuse(child);
    if (!c->visible) continue;
    RECT local = clipped;
    RECT insets = internal::ClientInsets(*c);
    // Moves the area from the parent's client coordinates to the child's. With the child at left
    // 20 and a frame of 1, an x of 30 becomes 9.
    OffsetRect(&local, -(c->rect.left + insets.left), -(c->rect.top + insets.top));
    InvalidateTree(*c, local, erase);
  }
}

// The keyboard and mouse buttons as of the input message being taken: what GetKeyState tells
// and TranslateMessage uses, however far the host has gone on since.
void TakeInputState(const MSG& m) {
  bool* keys = State().messageKeys;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // The bound keeps a posted message with an odd wParam from writing outside the key table.
      if (m.wParam < 256) keys[m.wParam] = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      return;
    default:
      break;
  }
  struct Button {
    UINT down, nonClientDown;
    int key;
  };
  static constexpr Button kButtons[] = {{WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, VK_LBUTTON},
                                        {WM_RBUTTONDOWN, WM_NCRBUTTONDOWN, VK_RBUTTON},
                                        {WM_MBUTTONDOWN, WM_NCMBUTTONDOWN, VK_MBUTTON}};
  for (const Button& b : kButtons) {
    // Down, up and double click follow one another for each button.
    for (UINT first : {b.down, b.nonClientDown}) {
      // A double click arrives in place of the second press, so it too marks the button as down.
      if (m.message == first || m.message == first + 2) keys[b.key] = true;
      if (m.message == first + 1) keys[b.key] = false;
    }
  }
}

}  // namespace

// ---- Posting and sending ----------------------------------------------------------------------

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !WindowIfAlive(hwnd)) return FALSE;
  State().queue.push_back(Stamp(hwnd, message, wParam, lParam));
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = WindowOrMisuse(hwnd);
  // The procedure runs at once, inside this call, and the queue is not touched.
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  // Only a code is kept here. PeekMessage turns it into WM_QUIT after the matching posted
  // messages, and a second call before that replaces the code.
  State().quitCode = exitCode;
}

// Sources are tried in a fixed order: the run's end, posted messages, quit, painting, timers.
// Nothing here blocks; a caller with nothing to do uses WaitForWork.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  PumpHost();
  internal::UserState& s = State();
  // An ended run hands out nothing but its quit, to every loop that asks.
  if (s.endCode) {
    if (hwnd || !InFilter(WM_QUIT, filterMin, filterMax)) return FALSE;
    *msg = Stamp(HWND{}, WM_QUIT, static_cast<WPARAM>(*s.endCode), 0);
    return TRUE;
  }
  bool remove = (removeFlags & PM_REMOVE) != 0;
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    // Messages whose window has died are dropped as the scan meets them, even when the caller only
    // peeks.
    if (it->hwnd && !WindowIfAlive(it->hwnd)) {
      it = s.queue.erase(it);
      continue;
    }
    if (ForWindow(it->hwnd, hwnd) && InFilter(it->message, filterMin, filterMax)) {
      *msg = *it;
      // Key state moves on only when the message is really taken, so a mere peek leaves
      // GetKeyState's view alone.
      if (remove) {
        s.queue.erase(it);
        TakeInputState(*msg);
      }
      s.messageTime = msg->time;
      return TRUE;
    }
    ++it;
  }
  if (s.quitCode && !hwnd && InFilter(WM_QUIT, filterMin, filterMax)) {
    *msg = Stamp(HWND{}, WM_QUIT, static_cast<WPARAM>(*s.quitCode), 0);
    if (remove) s.quitCode.reset();
    return TRUE;
  }
  if (InFilter(WM_PAINT, filterMin, filterMax)) {
    // PM_REMOVE makes no difference here. A window that handles WM_PAINT without validating gets
    // it again on the next call, ahead of any timer.
    if (HWND invalid = NextInvalid(hwnd)) {
      // WM_PAINT stays due until the window is validated.
      *msg = Stamp(invalid, WM_PAINT, 0, 0);
      return TRUE;
    }
  }
  if (InFilter(WM_TIMER, filterMin, filterMax)) {
    DWORD now = GetTickCount();
    // With an interval of 100, a tick due at 1000 but taken at 1250 is next due at 1350. A peek
    // without removal leaves it due.
    if (internal::Timer* t = NextDueTimer(hwnd, now)) {
      *msg = Stamp(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
      // The next tick is counted from now, so a late program gets one message, not a burst.
      if (remove) t->due = now + t->interval;
      s.messageTime = msg->time;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL WaitMessage() {
  PumpHost();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  // PeekMessage put the timer's callback in lParam; when there is one, it is called instead of the
  // window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

DWORD GetMessageTime() {
  // Set by posted and timer messages, peeked or taken; paint and quit messages leave it unchanged.
  return State().messageTime;
}

// ---- Timers ----------------------------------------------------------------------------------

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
  if (!WindowOrMisuse(hwnd)) return 0;
  UINT interval = std::max(elapseMs, USER_TIMER_MINIMUM);
  DWORD due = GetTickCount() + interval;
  for (internal::Timer& t : State().timers) {
    // Window and id together name a timer: setting it again replaces interval and callback and
    // restarts the wait.
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = due;
      t.proc = proc;
      return id ? id : 1;
    }
  }
  State().timers.push_back({hwnd, id, interval, due, proc});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  // Ticks are made when PeekMessage looks, not queued ahead, so removing the entry leaves none
  // behind.
  auto removed = std::erase_if(
      State().timers, [&](const internal::Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return removed ? TRUE : FALSE;
}

// ---- Invalid areas ---------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND h : State().topLevel)
      InvalidateRect(h, nullptr, erase);
    return InvalidateRect(State().desktop, nullptr, erase);
  }
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return FALSE;
  RECT client;
  GetClientRect(hwnd, &client);
  InvalidateTree(*w, rect ? *rect : client, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return FALSE;
  if (!rect || !w->update) {
    w->update.reset();
    w->eraseNeeded = false;
    return TRUE;
  }
  // The invalid area is kept as one rectangle: validating a part that covers it whole
  // empties it; a smaller part leaves it as it is.
  RECT covered;
  // The union equals rect only if rect covers the update area. For an area (10,10)-(50,50),
  // validating (0,0)-(60,60) clears it, but (0,0)-(30,30) gives a union of (0,0)-(50,50) and
  // changes nothing.
  UnionRect(&covered, rect, &*w->update);
  if (covered == *rect) {
    w->update.reset();
    w->eraseNeeded = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return FALSE;
  // Reading the area does not validate it; with nothing invalid the caller gets an empty
  // rectangle.
  if (rect) *rect = w->update.value_or(RECT{});
  return w->update ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return FALSE;
  if (w->update && w->visible) SendMessage(hwnd, WM_PAINT, 0, 0);
  // The paint handler may have destroyed the window, so the pointer is looked up afresh before its
  // children are read.
  if (!(w = WindowOrMisuse(hwnd))) return TRUE;
  // A copy, because painting one child may add or destroy others and change the list under the
  // loop.
  std::vector<HWND> children = w->children;
  for (HWND child : children) {
    if (WindowIfAlive(child)) UpdateWindow(child);
  }
  return TRUE;
}

}  // namespace win

namespace platform {

void WaitForWork() {
  using namespace win;
  internal::UserState& s = internal::State();
  PumpHost();
  DWORD now = GetTickCount();
  // The same sources PeekMessage draws on, without a filter: if any has something to give, waiting
  // would delay it.
  if (s.endCode || !s.queue.empty() || s.quitCode || NextInvalid(HWND{}) ||
      NextDueTimer(HWND{}, now))
    return;
  // The earliest timer bounds the wait; without timers it stays empty and only the host can end
  // the wait.
  std::optional<std::uint32_t> deadline;
  for (const internal::Timer& t : s.timers) {
    if (!deadline || static_cast<std::int32_t>(t.due - *deadline) < 0) deadline = t.due;
  }
  Backend& backend = ActiveBackend();
  ShowHost(backend);
  if (!backend.WaitUntil(deadline)) {
    std::fprintf(stderr, "vistrel: nothing can happen any more at %u ms; the run ends\n",
                 GetTickCount());
    // From here PeekMessage answers with WM_QUIT and code 3, so the program's loops can unwind.
    CutOffRun(3);
  }
}

void EndRun(int exitCode) {
  win::internal::UserState& s = win::internal::State();
  // The first code stands; later calls do not change it.
  if (!s.endCode) s.endCode = exitCode;
}

std::optional<int> RunEndCode() {
  return win::internal::State().endCode;
}

void CutOffRun(int exitCode) {
  win::internal::UserState& s = win::internal::State();
  // A run that has already ended keeps its code and is not marked as cut off.
  if (s.endCode) return;
  s.endCode = exitCode;
  s.cutOff = true;
}

bool RunCutOff() {
  return win::internal::State().cutOff;
}

}  // namespace platform
