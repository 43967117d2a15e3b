// One top-level window on the host: a borderless SDL window that shows the window's surface. Where
// the X server shares memory with us, the surface's pixels live in the shared memory and the
// server copies the changed part from there; elsewhere the changed part is copied into SDL's own
// pixel surface of the window. Only the changed part goes to the display. At a scale above 1 the
// surface keeps its pixels, and the changed part goes magnified into the shared image or SDL's
// surface.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/backend/sdl/internal/sdl_objects.h"
#include "platform/backend/sdl/internal/shm_image.h"
#include "platform/backend/sdl/internal/window_follower.h"

namespace platform::sdl {

class WindowPresenter {
 public:
  // A shown window at the placement. The screen is the display's rectangle in the host's
  // coordinates; the window system's screen coordinates start at its top left corner, and each
  // of its pixels takes scale x scale of the host's.
  static std::expected<WindowPresenter, std::string> Create(win::HWND hwnd,
                                                            const Placement& placement,
                                                            const std::string& title,
                                                            const win::RECT& screen, int scale);

  win::HWND hwnd() const { return hwnd_; }
  Uint32 windowId() const { return SDL_GetWindowID(window_.get()); }
  bool shown() const { return shown_; }
  // Where the host has placed the window's top left corner, in the host's pixels from the
  // screen's top left corner.
  win::POINT Origin() const;
  // Whether window coordinates lie on the window's edge or beyond it.
  bool OnEdge(int x, int y) const;

  // Everything but Create and Destroy.
  void Apply(const WindowAction& action);
  // Asks the host to put the window in front and give it the keyboard. A window manager takes
  // the request to raise it; without one nobody would move the keyboard, so it is moved here.
  void Activate();
  void SetTitle(const std::string& title);
  void SetSurface(std::shared_ptr<win::Surface> surface) { surface_ = std::move(surface); }
  // The host lost the window's pixels (uncovered, resized): present it again.
  void Redraw() { redraw_ = true; }

  // Whether a presentation would show something new.
  bool Changed() const;
  // Hands the changed part of the surface to the display and marks the surface as taken.
  void Present();

 private:
  WindowPresenter() = default;
  // A rectangle in the window system's screen coordinates in the host's.
  win::RECT OnHost(const win::RECT& r) const;
  win::HWND hwnd_;
  win::RECT screen_;
  int scale_ = 1;
  Placement placement_;
  std::string title_;
  std::shared_ptr<win::Surface> surface_;
  Window window_;
  // The surface's pixels shared with the X server, when it can share them; SDL's window surface
  // otherwise.
  std::shared_ptr<ShmImage> shared_;
  bool canShare_ = true;
  bool shown_ = true;
  bool redraw_ = true;
};

}  // namespace platform::sdl
