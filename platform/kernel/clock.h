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

// The active clock: the real steady clock unless UseClock put another in use.
Clock& ActiveClock();
// The steady clock of the process, counting from its start.
Clock& RealClock();
// Puts the clock in use (a backend's own), until UseClock or UseRealClock is called again; it
// must live as long as it is in use.
void UseClock(Clock& clock);
void UseRealClock();

}  // namespace platform
