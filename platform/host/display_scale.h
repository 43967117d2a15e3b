// The whole-number scale at which a host shows the program's windows on a large or dense screen:
// each of the program's pixels takes N x N of the host's, and the program sees the screen at 1/N
// of its size. The program's coordinates never change; only the host magnifies and scales input
// back.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host.h"

namespace platform {

inline constexpr int kLargestScale = 8;

// The scale given in VISTREL_SCALE: a whole number from 1 (no scaling) to kLargestScale.
std::expected<int, std::string> ParseScale(std::string_view text);

// The scale for a primary screen that many pixels wide with that density (Xft.dpi), when none is
// given: 1 up to 2,560 pixels wide, else the smallest that brings the width to at most 2,560 (2 for
// a 4K screen, 3 for 8K); on a screen of 192 dpi or more at least dpi / 96.
int ChooseScale(int width, std::optional<int> dpi);

// A rectangle of host pixels in the program's coordinates at the scale, and a point.
win::RECT ToProgram(const win::RECT& host, int scale);
win::POINT ToProgram(win::POINT host, int scale);

// The host's monitors, in host pixels, as the program sees them at the scale.
std::vector<Monitor> ScaledMonitors(const std::vector<Monitor>& host, int scale);

}  // namespace platform
