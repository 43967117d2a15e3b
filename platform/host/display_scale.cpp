#include "platform/host/display_scale.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// The widest screen shown at scale 1.
constexpr int kWidestUnscaled = 2560;
// The density of a screen at scale 1, and the one from which it is scaled.
constexpr int kPlainDpi = 96;
constexpr int kDenseDpi = 192;

// Division that rounds towards minus infinity: a point left of the primary monitor stays left of
// it.
int FloorDiv(int value, int by) {
  return value >= 0 ? value / by : -((-value + by - 1) / by);
}

}  // namespace

std::expected<int, std::string> ParseScale(std::string_view text) {
  int scale = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (ec != std::errc() || end != text.data() + text.size() || scale < 1 || scale > kLargestScale) {
    return std::unexpected("VISTREL_SCALE must be a whole number from 1 to " +
                           std::to_string(kLargestScale) + ", not \"" + std::string(text) + "\"");
  }
  return scale;
}

int ChooseScale(int width, std::optional<int> dpi) {
  int scale = width > kWidestUnscaled ? (width + kWidestUnscaled - 1) / kWidestUnscaled : 1;
  if (dpi && *dpi >= kDenseDpi) scale = std::max(scale, *dpi / kPlainDpi);
  return std::min(scale, kLargestScale);
}

win::RECT ToProgram(const win::RECT& host, int scale) {
  const win::POINT topLeft = ToProgram(win::POINT{host.left, host.top}, scale);
  // A monitor keeps its whole program pixels: the host pixels of a last partial one show black.
  const int width = std::max<int>((host.right - host.left) / scale, 1);
  const int height = std::max<int>((host.bottom - host.top) / scale, 1);
  return {topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
}

win::POINT ToProgram(win::POINT host, int scale) {
  return {FloorDiv(host.x, scale), FloorDiv(host.y, scale)};
}

std::vector<Monitor> ScaledMonitors(const std::vector<Monitor>& host, int scale) {
  std::vector<Monitor> scaled;
  for (const Monitor& m : host)
    scaled.push_back({ToProgram(m.rect, scale), m.bitsPerPixel});
  return scaled;
}

}  // namespace platform
