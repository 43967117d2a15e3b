/*
 * Reads screen descriptions and runs the window system without a display. A list is split at its
 * commas and each item parsed as one screen format, the first bad item ending the parse with its
 * error. Waiting moves the virtual clock straight to the deadline instead of sleeping.
 */
#include "platform/backend/headless/headless_backend.h"

#include <algorithm>
#include <charconv>

#include "platform/host/display_scale.h"

namespace platform {

namespace {

// The number must fill the whole text and lie in 1 to 16384, so "640a", "-5" and an empty text
// fail.
bool ParseDimension(std::string_view text, int* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size() && *value > 0 && *value <= 16384;
}

}  // namespace

std::expected<ScreenFormat, std::string> ParseScreenFormat(std::string_view text) {
  auto bad = [&] {
    return std::unexpected("VISTREL_SCREEN must be WIDTHxHEIGHT or WIDTHxHEIGHTx8|32, not \"" +
                           std::string(text) + "\"");
  };
  ScreenFormat f;
  std::size_t x1 = text.find('x');
  if (x1 == std::string_view::npos) return bad();
  std::size_t x2 = text.find('x', x1 + 1);
  // For "640x480x8", x1 is 3 and x2 is 7, so the height is the 7 - 3 - 1 = 3 characters after the
  // first x.
  std::string_view height =
      text.substr(x1 + 1, x2 == std::string_view::npos ? text.npos : x2 - x1 - 1);
  if (!ParseDimension(text.substr(0, x1), &f.width) || !ParseDimension(height, &f.height)) {
    return bad();
  }
  if (x2 != std::string_view::npos) {
    if (!ParseDimension(text.substr(x2 + 1), &f.bitsPerPixel)) return bad();
    if (f.bitsPerPixel != 8 && f.bitsPerPixel != 32) return bad();
  }
  return f;
}

std::expected<std::vector<Monitor>, std::string> ParseMonitors(std::string_view text) {
  std::vector<Monitor> monitors;
  int left = 0;
  // The <= gives a trailing comma an empty last item, which is refused rather than ignored.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t comma = std::min(text.find(',', start), text.size());
    auto format = ParseScreenFormat(text.substr(start, comma - start));
    if (!format) return std::unexpected(format.error());
    monitors.push_back({{left, 0, left + format->width, format->height}, format->bitsPerPixel});
    // "640x480,800x600" puts the second monitor at 640 to 1440.
    left += format->width;
    start = comma + 1;
  }
  return monitors;
}

std::vector<Monitor> HeadlessBackend::Monitors() const {
  return ScaledMonitors(monitors_, scale_);
}

void HeadlessBackend::PumpEvents(InputSink& sink) {
  endSignals_.Tell(sink);
}

bool HeadlessBackend::WaitUntil(std::optional<std::uint32_t> deadlineMs) {
  if (!deadlineMs) return false;
  clock_.AdvanceTo(*deadlineMs);
  return true;
}

}  // namespace platform
