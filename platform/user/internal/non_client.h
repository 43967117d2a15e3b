// The frames and caption bars that the window system draws around windows, and moving a window
// by its caption.
#pragma once

#include "platform/user/user.h"

namespace win::internal {

// The frame a window's styles give it, outermost first in precedence: the dialog frame
// (WS_EX_DLGMODALFRAME, or WS_DLGFRAME without WS_BORDER), the sizing frame, the thin border.
enum class FrameKind { None, Thin, Sizing, Dialog };
FrameKind FrameOf(DWORD style, DWORD exStyle);
// The client area's offsets inside the window rectangle for these styles: the frame on every
// side, and below the top frame the caption bar (WS_CAPTION), which is SM_CYCAPTION high with
// the line under it.
RECT InsetsFor(DWORD style, DWORD exStyle);

// Draws the frame and caption bar, in the active or inactive colours, through the window's
// device context for its whole rectangle.
void PaintNonClient(HWND hwnd, bool active);

// Moves the window with the mouse while the left button stays down, from the screen point
// where it was pressed; Escape puts it back. Other messages are dispatched meanwhile.
void TrackMove(HWND hwnd, POINT start);

}  // namespace win::internal
