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

SteadyClock& RealClock() {
  static SteadyClock clock;
  return clock;
}

// Started during static initialisation, so the real clock counts from the start of the process.
[[maybe_unused]] const SteadyClock& startedClock = RealClock();

VirtualClock virtualClock;
bool usingVirtualClock = false;

}  // namespace

Clock& ActiveClock() {
  if (usingVirtualClock) return virtualClock;
  return RealClock();
}

bool UsingVirtualClock() {
  return usingVirtualClock;
}

VirtualClock& UseVirtualClock() {
  // Reset in place: references to the virtual clock stay valid.
  virtualClock = VirtualClock();
  usingVirtualClock = true;
  return virtualClock;
}

void UseRealClock() {
  usingVirtualClock = false;
}

}  // namespace platform

namespace win {

DWORD GetTickCount() {
  return platform::ActiveClock().NowMs();
}

}  // namespace win
