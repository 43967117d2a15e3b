// When the backend presents its windows and how long it may sleep.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform::x11 {

// Milliseconds between presentations for a display refreshed refreshHz times a second (0 when
// the display does not say): one refresh, rounded up so that no refresh sees two presentations.
std::uint32_t FrameMsFor(int refreshHz);

// Presentations at most once a frame, on the clock's milliseconds.
class FramePacer {
 public:
  explicit FramePacer(std::uint32_t frameMs) : frameMs_(frameMs) {}

  bool Due(std::uint32_t nowMs) const {
    return !presented_ || static_cast<std::int32_t>(nowMs - nextMs_) >= 0;
  }
  void Presented(std::uint32_t nowMs) {
    presented_ = true;
    nextMs_ = nowMs + frameMs_;
  }
  // The earliest time of the next presentation.
  std::uint32_t NextMs(std::uint32_t nowMs) const { return presented_ ? nextMs_ : nowMs; }
  // When to wake up for the next presentation, given the other wake-up: none when that one comes
  // at most a frame after the presentation falls due, so that one wake-up does both.
  std::optional<std::uint32_t> WakeMs(std::uint32_t nowMs,
                                      std::optional<std::uint32_t> otherMs) const {
    const std::uint32_t next = NextMs(nowMs);
    if (otherMs &&
        static_cast<std::int32_t>(*otherMs - next) <= static_cast<std::int32_t>(frameMs_))
      return std::nullopt;
    return next;
  }

 private:
  std::uint32_t frameMs_;
  bool presented_ = false;
  std::uint32_t nextMs_ = 0;
};

// How long to sleep from nowMs to the earliest of the wake-up times (0 when one has passed);
// nothing when there is none.
std::optional<std::uint32_t> SleepMs(std::uint32_t nowMs,
                                     std::span<const std::optional<std::uint32_t>> wakeAt);

}  // namespace platform::x11
