#include "platform/backend/x11/internal/frame_pacing.h"

#include <algorithm>

namespace platform::x11 {

namespace {
constexpr std::uint32_t kUnknownRefreshFrameMs = 16;
}  // namespace

std::uint32_t FrameMsFor(int refreshHz) {
  if (refreshHz <= 0) return kUnknownRefreshFrameMs;
  auto hz = static_cast<std::uint32_t>(refreshHz);
  return std::max<std::uint32_t>((1000 + hz - 1) / hz, 1);
}

std::optional<std::uint32_t> SleepMs(std::uint32_t nowMs,
                                     std::span<const std::optional<std::uint32_t>> wakeAt) {
  std::optional<std::uint32_t> sleep;
  for (const std::optional<std::uint32_t>& at : wakeAt) {
    if (!at) continue;
    // Times wrap with the clock; a time up to half its range behind counts as passed.
    auto ahead = static_cast<std::int32_t>(*at - nowMs);
    std::uint32_t ms = ahead > 0 ? static_cast<std::uint32_t>(ahead) : 0;
    sleep = sleep ? std::min(*sleep, ms) : ms;
  }
  return sleep;
}

}  // namespace platform::x11
