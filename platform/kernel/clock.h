// The clock that GetTickCount, timers, the random generator's seed and movie timing read.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the clock was made; wraps after 49.7 days, as GetTickCount does.
  virtual std::uint32_t NowMs() const = 0;
};

// A clock that moves only when told: headless runs on it are exactly repeatable.
class VirtualClock final : public Clock {
 public:
  std::uint32_t NowMs() const override { return now_; }
  void Advance(std::uint32_t ms) { now_ += ms; }
  void AdvanceTo(std::uint32_t ms) {
    if (static_cast<std::int32_t>(ms - now_) > 0) now_ = ms;
  }

 private:
  std::uint32_t now_ = 0;
};

// The active clock: the real steady clock unless UseVirtualClock was called.
Clock& ActiveClock();
bool UsingVirtualClock();
// Switches to a fresh virtual clock at 0 and returns it.
VirtualClock& UseVirtualClock();
void UseRealClock();

}  // namespace platform
