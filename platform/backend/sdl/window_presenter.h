// One top-level window on the host: a borderless SDL window with a renderer and a streaming
// texture that holds a copy of the window's surface.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_objects.h"
#include "platform/backend/sdl/window_follower.h"

namespace platform::sdl {

class WindowPresenter {
 public:
  // A shown window at the placement. The screen is the display's rectangle in the host's
  // coordinates; the window system's screen coordinates start at its top left corner.
  static std::expected<WindowPresenter, std::string> Create(win::HWND hwnd,
                                                            const Placement& placement,
                                                            const std::string& title,
                                                            const win::RECT& screen);

  win::HWND hwnd() const { return hwnd_; }
  Uint32 windowId() const { return SDL_GetWindowID(window_.get()); }
  bool shown() const { return shown_; }
  // The screen position of the window's top left corner, as the host has placed it.
  win::POINT Origin() const;

  // Everything but Create and Destroy.
  void Apply(const WindowAction& action);
  // Asks the host to put the window in front and give it the keyboard.
  void Activate() { SDL_RaiseWindow(window_.get()); }
  void SetTitle(const std::string& title);
  void SetSurface(std::shared_ptr<win::internal::Surface> surface) {
    surface_ = std::move(surface);
  }
  // The host lost the window's pixels (uncovered, resized): present it again.
  void Redraw() { redraw_ = true; }

  // Whether a presentation would show something new.
  bool Changed() const;
  // Uploads the changed part of the surface, marks the surface as taken and shows the window.
  void Present();

 private:
  WindowPresenter() = default;
  // A rectangle in the window system's screen coordinates in the host's.
  win::RECT OnHost(const win::RECT& r) const;
  // Makes a texture of the surface's size; false (said once) when SDL cannot.
  bool FitTexture();

  win::HWND hwnd_;
  win::RECT screen_;
  Placement placement_;
  std::string title_;
  std::shared_ptr<win::internal::Surface> surface_;
  // Declared in this order so that the texture goes before its renderer and the renderer
  // before its window.
  Window window_;
  Renderer renderer_;
  Texture texture_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool textureFailed_ = false;
  bool shown_ = true;
  bool redraw_ = true;
};

}  // namespace platform::sdl
