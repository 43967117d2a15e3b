// The window a screen-saver host (xscreensaver) gives a saver to draw into: named on the command
// line, or in XSCREENSAVER_WINDOW, which the host sets in the saver's environment.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the command line asks for.
struct GivenWindowRequest {
  enum class Kind {
    // No parameter at all: the window XSCREENSAVER_WINDOW names, when it is set.
    FromEnvironment,
    // -root: the window XSCREENSAVER_WINDOW names, else the display's root window.
    Root,
    // -window-id ID: that window, whatever the environment says.
    Id,
  };
  Kind kind = Kind::FromEnvironment;
  std::uint32_t id = 0;  // Id only
  bool operator==(const GivenWindowRequest&) const = default;
};

// The options besides -root and -window-id that xscreensaver and its settings program pass to
// every hack, which a saver takes and ignores: -window, -mono, -install, -fps and -sync, each
// also as -no-NAME (and -noinstall), and -delay N, -visual V, -geometry G and -display D with
// their value. Each also with two dashes. How many values the option takes (0 or 1); nothing
// when it is not one of them.
std::optional<int> IgnoredHostOptionValues(std::string_view option);

// The window the saver draws into.
struct GivenWindow {
  enum class Kind { Root, Id };
  Kind kind = Kind::Root;
  std::uint32_t id = 0;  // Id only
  bool operator==(const GivenWindow&) const = default;
};

// An X window id as hosts write it: hexadecimal after "0x", else decimal, neither zero nor wider
// than 32 bits. The error quotes the text and says what an id looks like.
std::expected<std::uint32_t, std::string> ParseWindowId(std::string_view text);

// The window a request comes to, given the value of XSCREENSAVER_WINDOW (nothing: not set). No
// request, or one from the environment where it names no window: the saver runs in a classic
// mode, drawing into no given window.
std::expected<std::optional<GivenWindow>, std::string> ResolveGivenWindow(
    std::optional<GivenWindowRequest> request, std::optional<std::string_view> environment);

}  // namespace platform
