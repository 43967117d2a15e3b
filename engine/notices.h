// Notices on the saver screen, painting the saver window, and the end of a turn.
#pragma once

#include <string_view>

namespace vistrel {

// The notice of a picture too large to show (pictureTooLarge): the one of its pixel count, or,
// when only a side is too long, the one of its sides.
std::string_view TooLargeNotice();
// Draws the turn's notices at the top of the screen; returns how many rows from the top they reach
// (0 without one).
int DrawNotices();
// The saver window's paint operation.
void Paint();
// Releases every resource of the turn.
void EndEntry();

}  // namespace vistrel
