#include "platform/host/given_window.h"

#include <charconv>
#include <limits>

namespace platform {

std::expected<std::uint32_t, std::string> ParseWindowId(std::string_view text) {
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t value = 0;
  auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  const bool whole =
      !digits.empty() && failure == std::errc() && end == digits.data() + digits.size();
  if (!whole || value == 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected("not a window id: \"" + std::string(text) +
                           "\" (a window id is a number, decimal or hexadecimal after 0x)");
  }
  return static_cast<std::uint32_t>(value);
}

std::expected<std::optional<GivenWindow>, std::string> ResolveGivenWindow(
    std::optional<GivenWindowRequest> request, std::optional<std::string_view> environment) {
  using Kind = GivenWindowRequest::Kind;
  if (!request) return std::nullopt;
  if (request->kind == Kind::Id) return GivenWindow{GivenWindow::Kind::Id, request->id};
  // An empty variable names no window, as an unset one.
  if (environment && !environment->empty()) {
    auto id = ParseWindowId(*environment);
    if (!id) return std::unexpected("XSCREENSAVER_WINDOW: " + id.error());
    return GivenWindow{GivenWindow::Kind::Id, *id};
  }
  if (request->kind == Kind::Root) return GivenWindow{GivenWindow::Kind::Root, 0};
  return std::nullopt;
}

}  // namespace platform
