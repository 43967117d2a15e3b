#include "platform/backend/headless/headless_backend.h"

#include <charconv>

namespace platform {

namespace {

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

std::vector<Monitor> HeadlessBackend::Monitors() const {
  return {{{0, 0, screen_.width, screen_.height}, screen_.bitsPerPixel}};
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
