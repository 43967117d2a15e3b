// One top-level window on the X server: a window without the window manager's frame that shows
// the window system's surface. Where the server shares memory with us, the surface's pixels live
// in the shared memory and the server copies the changed part from there; elsewhere the changed
// part is sent to it. At a scale above 1 the surface keeps its pixels, and the changed part goes
// magnified.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/x11/internal/shm_image.h"
#include "platform/backend/x11/internal/window_follower.h"
#include "platform/backend/x11/internal/x_display.h"
#include "platform/host/host.h"

namespace platform::x11 {

class WindowPresenter {
 public:
  // A shown window at the placement, with that cursor. The screen is the primary monitor's
  // rectangle in the host's coordinates; the window system's screen coordinates start at its top
  // left corner, and each of its pixels takes scale x scale of the host's.
  static std::expected<WindowPresenter, std::string> Create(
      Display* display, const Atoms& atoms, win::HWND hwnd, const Placement& placement,
      const std::string& title, const win::RECT& screen, int scale, unsigned long cursor);

  win::HWND hwnd() const { return hwnd_; }
  unsigned long window() const { return host_.window; }
  bool shown() const { return shown_; }

  // Everything but Create and Destroy.
  void Apply(const WindowAction& action);
  // Asks the host to give the window the keyboard. A window manager takes
  // the request; without one nobody would move the keyboard, so it is moved here once the window
  // is mapped.
  void Activate();
  void SetTitle(const std::string& title);
  void SetCursor(unsigned long cursor);
  void SetSurface(std::shared_ptr<win::Surface> surface) { surface_ = std::move(surface); }
  // Takes what an event of the connection tells of this window (mapped, uncovered); false when it
  // is not about this window.
  bool Take(const XEvent& event);

  // Whether a presentation would show something new.
  bool Changed() const;
  // Whether the window has shown pixels of ours yet.
  bool ShownPixels() const { return shownPixels_; }
  // Hands the changed part of the surface to the display and marks the surface as taken.
  void Present();

 private:
  WindowPresenter() = default;
  // A rectangle in the window system's screen coordinates in the host's.
  win::RECT OnHost(const win::RECT& r) const;
  void AskState(unsigned long state, bool on);
  void SetSizeHints(const win::RECT& onHost);
  // The shared image of the source of the surface's last put-off copy, which the server can show
  // from; none when it has none, which a source shown for the second time in a row is given.
  std::shared_ptr<ShmImage> SourceShownDirectly(win::Surface& s);
  // Sends the part of the surface to the window without shared memory.
  void Send(const win::Surface& s, const win::RECT& part, int toX, int toY);
  // The X window and its graphics context, which go with the presenter.
  struct HostWindow {
    HostWindow() = default;
    HostWindow(HostWindow&& other) noexcept;
    HostWindow& operator=(HostWindow&& other) noexcept;
    ~HostWindow();
    Display* display = nullptr;
    unsigned long window = 0;
    void* gc = nullptr;
  };
  // Before the shared image, which goes first: the server may still be reading it.
  HostWindow host_;
  const Atoms* atoms_ = nullptr;
  win::HWND hwnd_;
  win::RECT screen_;
  int scale_ = 1;
  Placement placement_;
  std::string title_;
  std::shared_ptr<win::Surface> surface_;
  // The window's size on the host.
  int width_ = 1;
  int height_ = 1;
  // The surface's pixels shared with the X server, when it can share them.
  std::shared_ptr<ShmImage> shared_;
  bool canShare_ = true;
  bool shown_ = true;
  bool mapped_ = false;
  // The keyboard is to come to the window once it is mapped.
  bool focusWhenMapped_ = false;
  bool redraw_ = true;
  bool shownPixels_ = false;
  // The request number of the last presentation of the whole window.
  unsigned long wholeShownAt_ = 0;
  // The source of the last put-off copy looked at, which is not held.
  const win::Surface* lastSource_ = nullptr;
  // The _NET_WM_STATE states asked for.
  std::vector<unsigned long> states_;
};

}  // namespace platform::x11
