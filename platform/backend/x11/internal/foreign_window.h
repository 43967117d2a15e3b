// A window on the X server that another program made and gave us to draw into (a screen-saver
// host's). The window system's screen stands for it: its size is the screen's, learnt at start and
// followed, and it shows the front window that covers the screen, through shared memory. Nothing
// else of it is ours: no input is asked of it, and it is left as it is when we end.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "platform/backend/x11/internal/shm_image.h"
#include "platform/host/given_window.h"
#include "platform/host/surface.h"

namespace platform::x11 {

// The most pixels a side of the screen that stands for a given window has, whatever the window's
// size: the buffers of the screen grow with it, and a larger window shows the screen from its top
// left corner, black beyond.
inline constexpr int kLargestDrawnSide = 16384;
// The side of the screen drawn into a window whose side has that many pixels.
constexpr int DrawnSide(int windowSide) {
  return windowSide < kLargestDrawnSide ? windowSide : kLargestDrawnSide;
}

class ForeignWindow {
 public:
  // Attaches to the window on the display of the connection, asking to hear what happens to
  // it. Each pixel of the screen takes scale x scale of the window's. The error says why it
  // cannot be attached: there is no such window.
  static std::expected<ForeignWindow, std::string> Attach(Display* display,
                                                          const GivenWindow& given, int scale);
  ForeignWindow(ForeignWindow&&) noexcept;
  ForeignWindow& operator=(ForeignWindow&&) noexcept;
  ~ForeignWindow();

  // The size of the screen drawn into the window (see DrawnSide).
  int width() const { return DrawnSide(width_ < scale_ ? 1 : width_ / scale_); }
  int height() const { return DrawnSide(height_ < scale_ ? 1 : height_ / scale_); }

  enum class Change { Nothing, Resized, Gone };
  // What an event of the connection did to the window (a new size is taken at once).
  Change Take(const XEvent& event);

  // The front window that covers the screen, whose surface is shown; none shows nothing new.
  void SetSurface(std::shared_ptr<win::Surface> surface);
  // Whether a presentation would show something new.
  bool Changed() const;
  // Whether the window has shown pixels of ours yet.
  bool ShownPixels() const { return shownPixels_; }
  // Hands the changed part of the surface to the server and marks the surface as taken.
  void Present();

 private:
  ForeignWindow();
  Display* display_ = nullptr;
  std::uint32_t window_ = 0;
  int scale_ = 1;
  // The window's own size.
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<win::Surface> surface_;
  std::shared_ptr<ShmImage> shared_;
  bool canShare_ = true;
  bool redraw_ = true;
  bool shownPixels_ = false;
};

}  // namespace platform::x11
