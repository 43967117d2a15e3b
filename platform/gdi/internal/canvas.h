// The pixels behind a device context, for the platform's modules that fill them directly
// (cursors and icons, movie frames) instead of through GDI's drawing calls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/host/surface.h"
#include "platform/kernel/basic_types.h"
#include "platform/kernel/handles.h"

namespace win::internal {

// What a drawing call draws on, in surface coordinates.
struct Canvas {
  Surface* surface = nullptr;
  std::shared_ptr<Surface> bitmap;  // the surface, when it is a bitmap's
  POINT origin;
  RECT clip;  // already inside the surface
};
// What a drawing call does with the pixels of a device context.
enum class Use {
  Draw,    // looks at them or changes them
  Read,    // only looks at them
  CopyTo,  // copies into them: a window's surface is left for the call to settle or put off
};
bool CanvasOf(HDC hdc, Canvas* canvas, Use use = Use::Draw);

// The pixel value an RGB colour gets on this screen: itself on deep screens, the nearest colour
// of the system palette on 8-bit screens.
std::uint32_t ForScreen(std::uint32_t rgb);
bool ScreenHasPalette();

}  // namespace win::internal
