// Notices on the saver screen, painting the saver window, and the end of a turn.
#pragma once

namespace vistrel {

void DrawNotices();
// The saver window's paint operation.
void Paint();
// Releases every resource of the turn.
void EndEntry();

}  // namespace vistrel
