// The backend without a display: one monitor of a given size and a virtual clock of its own,
// which moves only when the window system waits. Runs on it are exactly repeatable.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/end_signals.h"
#include "platform/host/given_window.h"
#include "platform/host/host.h"

namespace platform {

// "WIDTHxHEIGHT" or "WIDTHxHEIGHTxBITS" with BITS 8 or 32.
std::expected<ScreenFormat, std::string> ParseScreenFormat(std::string_view text);
// One screen format, or several joined by commas: monitors side by side from left to right, the
// first the primary one.
std::expected<std::vector<Monitor>, std::string> ParseMonitors(std::string_view text);

class HeadlessBackend final : public Backend {
 public:
  // With a given window, the screen stands for it.
  explicit HeadlessBackend(ScreenFormat screen = {}, std::optional<GivenWindow> given = {})
      : HeadlessBackend({{{0, 0, screen.width, screen.height}, screen.bitsPerPixel}}, 1, given) {}
  // The monitors in host pixels, shown at the scale.
  HeadlessBackend(std::vector<Monitor> monitors, int scale, std::optional<GivenWindow> given)
      : monitors_(std::move(monitors)), scale_(scale), given_(given) {}

  std::vector<Monitor> Monitors() const override;
  int Scale() const override { return scale_; }
  // Hands on a termination signal, once.
  void PumpEvents(InputSink& sink) override;
  // Moves the virtual clock to the deadline.
  bool WaitUntil(std::optional<std::uint32_t> deadlineMs) override;
  // Nothing is shown: screenshots compose the screen from the window system's own surfaces.
  void Present(const Scene&) override {}
  void ShowCursor(const CursorImage*) override {}
  Clock& clock() override { return clock_; }
  bool DrawsIntoGivenWindow() const override { return given_.has_value(); }

 private:
  std::vector<Monitor> monitors_;
  int scale_;
  std::optional<GivenWindow> given_;
  VirtualClock clock_;
  EndSignalWatch endSignals_;
};

}  // namespace platform
