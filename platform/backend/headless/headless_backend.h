// The backend without a display: a screen of a given size, the virtual clock, and input and
// checks played from a script as the clock reaches them.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/given_window.h"
#include "platform/backend/headless/script.h"

namespace platform {

// "WIDTHxHEIGHT" or "WIDTHxHEIGHTxBITS" with BITS 8 or 32.
std::expected<ScreenFormat, std::string> ParseScreenFormat(std::string_view text);

class HeadlessBackend final : public Backend {
 public:
  // Switches the process to the virtual clock. With a given window, the screen stands for it.
  HeadlessBackend(ScreenFormat screen, std::vector<ScriptAction> script,
                  std::optional<GivenWindow> given = std::nullopt);

  ScreenFormat Screen() const override { return screen_; }
  bool DrawsIntoGivenWindow() const override { return given_.has_value(); }
  // Plays every scripted action whose time has come.
  void PumpEvents() override;
  // Moves the virtual clock to the deadline or the next scripted action, whichever is first.
  bool WaitForWork(std::optional<std::uint32_t> deadlineMs) override;

 private:
  void Perform(const ScriptAction& action);

  ScreenFormat screen_;
  std::optional<GivenWindow> given_;
  std::vector<ScriptAction> script_;
  std::size_t next_ = 0;
  bool performing_ = false;
  bool endRequested_ = false;  // an end signal was handed on
};

}  // namespace platform
