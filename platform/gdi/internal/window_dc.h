// Device contexts that draw on windows, for the window system, which owns the windows and
// tells GDI where each one is on its surface.
#pragma once

#include <memory>

#include "platform/host/surface.h"
#include "platform/kernel/basic_types.h"
#include "platform/kernel/handles.h"

namespace win::internal {

// Where a device context of a window draws: resolved at every drawing call, so the context
// follows its window when it moves or is resized, and draws nothing once it has gone.
class DrawTarget {
 public:
  virtual ~DrawTarget() = default;
  virtual Surface* surface() = 0;
  // Surface coordinates of the device context's (0, 0).
  virtual POINT origin() = 0;
  // The area that may be drawn on, in surface coordinates.
  virtual RECT clip() = 0;
};

HDC CreateWindowDC(HWND window, std::unique_ptr<DrawTarget> target);
// The window a device context draws on; null for a memory device context or a dead handle.
HWND WindowOfDC(HDC hdc);

// Whenever realising a palette changes the system palette, for the window system to tell its
// windows.
void SetPaletteChangedHook(void (*hook)(HDC realizedBy));

}  // namespace win::internal
