// Notices on the saver screen, painting the saver window, and the end of a turn.
#pragma once

#include <string_view>

namespace vistrel {

// The notice of a picture too large to show (pictureTooLarge): the one of its pixel count, or,
// when only a side is too long, the one of its sides.
std::string_view TooLargeNotice();
void DrawNotices();
// The saver window's paint operation.
void Paint();
// Releases every resource of the turn.
void EndEntry();

}  // namespace vistrel
