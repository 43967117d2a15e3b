/*
 * Turns what a screen-saver host passes, as options or in the environment, into the window to draw
 * into. One function recognises options that are to be skipped, another parses window ids, and the
 * last weighs the command line's request against the environment's value, using the same id
 * parser. Nothing here reads the environment or keeps state: the caller passes everything in, and
 * bad ids come back as error text.
 */
#include "platform/host/given_window.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <span>

namespace platform {

namespace {

constexpr std::array<std::string_view, 5> kIgnoredFlags = {"window", "mono", "install", "fps",
                                                           "sync"};
constexpr std::array<std::string_view, 4> kIgnoredWithValue = {"delay", "visual", "geometry",
                                                               "display"};

bool Among(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Strips the option step by step: "--no-fps" becomes "-no-fps", "no-fps" and then "fps", which
// takes 0 values.
std::optional<int> IgnoredHostOptionValues(std::string_view option) {
  if (option.starts_with("--")) option.remove_prefix(1);
  if (!option.starts_with('-')) return std::nullopt;
  option.remove_prefix(1);
  // Tested before "no-" is removed, so "-no-delay" is not recognised: what remains, "delay", is
  // not among the plain flags.
  if (Among(kIgnoredWithValue, option)) return 1;
  // This spelling has no dash after "no", so the prefix rule below would miss it.
  if (option == "noinstall") return 0;
  if (option.starts_with("no-")) option.remove_prefix(3);
  if (Among(kIgnoredFlags, option)) return 0;
  return std::nullopt;
}

std::expected<std::uint32_t, std::string> ParseWindowId(std::string_view text) {
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  // Wider than an id, so that 0x100000000 still parses and is then refused by the range test.
  std::uint64_t value = 0;
  auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The number must use up all the text: "12ab" stops at the "a" and fails, and so does a bare
  // "0x", which leaves no digits.
  const bool whole =
      !digits.empty() && failure == std::errc() && end == digits.data() + digits.size();
  if (!whole || value == 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected("not a window id: \"" + std::string(text) +
                           "\" (a window id is a number, decimal or hexadecimal after 0x)");
  }
  return static_cast<std::uint32_t>(value);
}

// An id on the command line wins, then the environment's window, then the root window if it was
// asked for. Without a request the environment is not looked at.
std::expected<std::optional<GivenWindow>, std::string> ResolveGivenWindow(
    std::optional<GivenWindowRequest> request, std::optional<std::string_view> environment) {
  using Kind = GivenWindowRequest::Kind;
  if (!request) return std::nullopt;
  if (request->kind == Kind::Id) return GivenWindow{GivenWindow::Kind::Id, request->id};
  // An empty variable names no window, as an unset one.
  if (environment && !environment->empty()) {
    auto id = ParseWindowId(*environment);
    // A malformed variable is an error even for a root request; it does not fall back to the root
    // window.
    if (!id) return std::unexpected("XSCREENSAVER_WINDOW: " + id.error());
    return GivenWindow{GivenWindow::Kind::Id, *id};
  }
  if (request->kind == Kind::Root) return GivenWindow{GivenWindow::Kind::Root, 0};
  return std::nullopt;
}

}  // namespace platform
