// The backend on a real display through plain Xlib: every visible top-level window is an X window
// of its own; the window system's desktop is the user's own desktop.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/given_window.h"
#include "platform/host/host.h"
#include "platform/kernel/basic_types.h"

namespace platform {

class X11Backend final : public Backend {
 public:
  // Opens the display, showing the windows at the scale given, else at the one the primary
  // display's width and density call for (platform/host/display_scale.h). With a window that a
  // screen-saver host gave, the screen is that window: its size is the one monitor's and it shows
  // the front window that covers the screen; no window of ours appears, and it is shown at scale 1
  // unless a scale is given. The error says why the display cannot be opened or the window drawn
  // into.
  struct OpenFailure {
    enum class Of { Display, GivenWindow } of;
    std::string why;
  };
  static std::expected<std::unique_ptr<X11Backend>, OpenFailure> Open(
      std::optional<int> scale = std::nullopt, std::optional<GivenWindow> given = std::nullopt);
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  // Every display, 32 bits a pixel; the desktop's first.
  std::vector<Monitor> Monitors() const override;
  int Scale() const override;
  // Hands over the host's events, then presents the windows that changed when a display
  // refresh has passed since the last presentation.
  void PumpEvents(InputSink& sink) override;
  // Presents what is due, then sleeps until an event arrives, the deadline passes or the next
  // presentation of a changed window is due; a presentation due at most a frame before the
  // deadline waits for it, so that one wake-up serves both. Always true: the host can always
  // send an event.
  bool WaitUntil(std::optional<std::uint32_t> deadlineMs) override;
  // Noted; the X windows follow before the next events are handed over or anything is shown.
  void Present(const Scene& scene) override;
  void ShowCursor(const CursorImage* image) override;
  // The real clock.
  Clock& clock() override { return RealClock(); }
  // Sound through SDL's audio, loaded when first asked for, on the host's default sound device.
  bool HasSound() const override;
  std::unique_ptr<SoundOutput> OpenSound(int sampleRate, int channels) override;

  bool DrawsIntoGivenWindow() const override;

  // Where the host's pointer is now, in screen coordinates.
  win::POINT PointerPosition() const;

  struct Context;
  // Only Open can make a context.
  explicit X11Backend(std::unique_ptr<Context> context);

 private:
  std::unique_ptr<Context> context_;
};

}  // namespace platform
