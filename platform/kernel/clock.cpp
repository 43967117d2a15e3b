#include "platform/kernel/clock.h"

#include <chrono>

#include "platform/kernel/kernel.h"

namespace platform {
namespace {

class SteadyClock final : public Clock {
 public:
  std::uint32_t NowMs() const override {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    // Truncation to 32 bits is the wrap-around that GetTickCount has.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Started during static initialisation, so the real clock counts from the start of the process.
[[maybe_unused]] const Clock& startedClock = RealClock();

Clock* activeClock = nullptr;

}  // namespace

Clock& RealClock() {
  static SteadyClock clock;
  return clock;
}

Clock& ActiveClock() {
  return activeClock ? *activeClock : RealClock();
}

void UseClock(Clock& clock) {
  activeClock = &clock;
}

void UseRealClock() {
  activeClock = nullptr;
}

}  // namespace platform

namespace win {

DWORD GetTickCount() {
  return platform::ActiveClock().NowMs();
}

}  // namespace win
