// Keeps host windows in step with the window system's visible top-level windows: from the list
// of visible windows it works out which host windows to create, place, show, hide, raise or
// destroy. It knows nothing of SDL, so its decisions are tested without a display.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/host.h"

namespace platform::x11 {

// Where and how a host window stands.
struct Placement {
  win::RECT rect;  // screen coordinates
  bool topmost = false;
  bool coversScreen = false;
  bool operator==(const Placement&) const = default;
};

struct WindowAction {
  enum class Kind {
    Create,      // a new host window at the placement, shown in front of the others
    Destroy,     // the window no longer exists
    Show,        // shown again, in front of the others
    Hide,        // hidden, kept for a later Show
    Move,        // to the top left corner of placement.rect
    Resize,      // to the size of placement.rect
    Fullscreen,  // into the fullscreen-desktop state, or out of it, as placement.coversScreen says
    Topmost,     // kept above the other host windows or not, as placement.topmost says
    Raise,       // in front of every other host window
  };
  Kind kind = Kind::Create;
  win::HWND hwnd;
  Placement placement;
  bool operator==(const WindowAction&) const = default;
};

// The visible windows as the host places them on its monitors: the host's fullscreen puts a
// window on one monitor, so a window that covers the screen and reaches onto other monitors (a
// screen saver over all of them) is placed over them as any other window is.
std::vector<SceneWindow> OnHostMonitors(std::vector<SceneWindow> visible,
                                        const std::vector<Monitor>& monitors);

class WindowFollower {
 public:
  // The actions that bring the host windows to the visible windows (front first), in the order
  // to perform them. A host window whose window is not in the list is hidden while its window
  // still exists and destroyed once it does not.
  std::vector<WindowAction> Follow(const std::vector<SceneWindow>& visible,
                                   const std::function<bool(win::HWND)>& exists);
  // The shown host window in front of the others; none when nothing is shown.
  win::HWND Front() const { return stack_.empty() ? win::HWND{} : stack_.front(); }

 private:
  struct Known {
    win::HWND hwnd;
    Placement placement;
    bool shown = true;
  };
  std::vector<Known> known_;
  // The shown host windows, front first, as the host stacks them after our requests.
  std::vector<win::HWND> stack_;
};

}  // namespace platform::x11
