// The records behind GDI handles.
#pragma once

#include <string>

#include "platform/gdi/gdi.h"

namespace win::internal {

struct BrushObject : HandleObject {
  COLORREF color = 0;
  bool hollow = false;
};

struct PenObject : HandleObject {
  int style = 0;  // PS_SOLID, PS_NULL
  int width = 1;
  COLORREF color = 0;
};

struct FontObject : HandleObject {
  std::string face;
  int height = 0;  // character height in pixels
  int weight = 400;
};

struct PaletteObject : HandleObject {};

}  // namespace win::internal
