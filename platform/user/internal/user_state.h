// The window system's own records: windows, classes, the queue, timers and input state.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/surface.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/layer_state.h"
#include "platform/user/internal/control_base.h"
#include "platform/user/user.h"

namespace win::internal {

struct DialogRecord;

struct WindowClass {
  WNDCLASS wndClass;
  std::string name;
  std::string menuName;
};

struct WindowObject : HandleObject {
  HWND self;
  std::string className;
  std::string title;
  UINT classStyle = 0;
  HBRUSH background;
  HCURSOR cursor;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  RECT rect;  // in the parent's client coordinates (the screen for top-level windows)
  HWND parent;
  std::vector<HWND> children;  // front first
  LONG_PTR userData = 0;
  bool visible = false;
  bool destroying = false;
  std::optional<RECT> update;  // invalid part of the client area
  bool eraseNeeded = false;
  // What a top-level window (and the desktop) shows: its whole rectangle, frame included.
  // Children draw into their top-level window's surface.
  std::shared_ptr<Surface> surface;
  std::unique_ptr<ClassRecord> classRecord;

  bool topLevel() const { return (style & WS_CHILD) == 0; }
  bool topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

struct Timer {
  HWND hwnd;
  UINT id = 0;
  UINT interval = 0;
  DWORD due = 0;
  TIMERPROC proc = nullptr;  // called by DispatchMessage instead of the window procedure
};

struct UserState {
  std::map<std::string, WindowClass> classes;  // by lower-cased name
  HWND desktop;
  // A window covers the desktop whole: the desktop keeps no pixels then (platform/user/screen.cpp).
  bool desktopCovered = false;
  std::vector<HWND> topLevel;  // front first; topmost windows before the others
  std::deque<MSG> queue;
  std::optional<int> quitCode;
  std::optional<int> endCode;  // the run was ended (EndRun)
  bool cutOff = false;         // ... by CutOffRun
  std::vector<Timer> timers;
  HWND focus;
  HWND active;
  HWND capture;
  bool appActive = false;
  POINT cursor;
  HCURSOR cursorShape;
  int cursorShown = 0;         // the cursor is shown while this is not negative
  bool keys[256] = {};         // as the host reports them, at once
  bool messageKeys[256] = {};  // as of the input message last taken from the queue
  struct {
    HWND hwnd;
    UINT message = 0;
    DWORD time = 0;
    POINT at;
  } lastClick;
  DWORD messageTime = 0;
  std::size_t beeps = 0;  // given by MessageBeep
  // Where MessageBeep plays, opened at the first beep on a host with sound.
  std::unique_ptr<platform::SoundOutput> beepSound;
  // The records of the dialogs, by window.
  std::map<std::uint32_t, std::unique_ptr<DialogRecord>> dialogs;
  // What the backend was last told: the scene, and the cursor by its handle and whether the
  // show count shows it.
  struct {
    bool stale = true;
    HWND active;
    bool cursorTold = false;
    HCURSOR cursor;
    bool cursorShown = false;
  } told;
};

// The window system's layer record: what a program registered and loaded, and the window system
// itself, made with its desktop on first use. The resources may be registered before there is a
// screen to put a desktop on.
struct UserLayer : platform::LayerState {
  UserLayer();
  ~UserLayer() override;

  std::map<std::string, std::string_view> resources;  // by type and lower-cased name
  // The cursors and icons loaded, shared by whoever loads the same one again: by kind and
  // lower-cased name.
  std::map<std::pair<HandleKind, std::string>, std::uint32_t> images;
  std::map<int, HBRUSH> sysColorBrushes;  // by colour index, made on first use
  std::unique_ptr<UserState> windows;
};

UserLayer& UserRecord();
// The window system, made with its desktop on first use.
UserState& State();
// The window system if it is made; null before.
UserState* StateIfMade();
// A window handle that came in through the interface: null, counted as a misuse, when it names
// no window.
WindowObject* WindowOrMisuse(HWND hwnd);
// The window a handle names, or null without counting a misuse: for handles that may
// legitimately be gone.
WindowObject* WindowIfAlive(HWND hwnd);
// A window that the window system's own records hold (the desktop, a parent, a child, a
// sibling): it is live, or the records are broken and the process ends.
WindowObject& HeldWindow(HWND hwnd);

// The client area's offset and size inside the window rectangle, from the window's styles.
RECT ClientInsets(const WindowObject& w);
POINT ClientOrigin(const WindowObject& w);  // screen coordinates of client (0, 0)
RECT ScreenRect(const WindowObject& w);

// Gives a top-level window a surface of its size, keeping what the old one showed.
void SizeSurface(WindowObject& w);
// A top-level window's surface, made at its size when the window is first drawn on or shown, so
// that a window sized again before that makes none on the way; the desktop makes none while a
// window covers it whole.
Surface* SurfaceOf(WindowObject& top);

// The front-most visible, enabled window at a screen point, passing over the ones listed.
HWND WindowAt(POINT p, const std::vector<HWND>& passOver);

// Top-level window of a window (itself when it has no parent but the desktop).
HWND TopLevelOf(HWND hwnd);
// Hides, destroys and removes a window's queued messages and timers.
void PurgeWindow(HWND hwnd);
// Activation changes made by showing, hiding and destroying windows.
void ActivateWindow(HWND hwnd, WPARAM how);
void ActivateNextTopLevel(HWND leaving);
// No window of this program is active any more: another program has the keyboard.
void DeactivateApp();

}  // namespace win::internal
