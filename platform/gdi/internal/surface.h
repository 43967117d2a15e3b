// What GDI draws on: a rectangle of 0x00RRGGBB pixels, rows top-down. Window surfaces, bitmaps
// and the screen are all surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/basic_types.h"

namespace win::internal {

struct Surface {
  Surface() = default;
  Surface(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
  RECT Bounds() const { return {0, 0, width, height}; }
  // Records that the area changed, for backends that upload only what changed.
  void MarkDirty(const RECT& area) {
    RECT a{area.left < 0 ? 0 : area.left, area.top < 0 ? 0 : area.top,
           area.right > width ? width : area.right, area.bottom > height ? height : area.bottom};
    if (a.right <= a.left || a.bottom <= a.top)
      return;
    if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) {
      dirty = a;
      return;
    }
    if (a.left < dirty.left)
      dirty.left = a.left;
    if (a.top < dirty.top)
      dirty.top = a.top;
    if (a.right > dirty.right)
      dirty.right = a.right;
    if (a.bottom > dirty.bottom)
      dirty.bottom = a.bottom;
  }

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  RECT dirty;  // changed since a backend last took it
};

inline bool IsEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// The common part of two rectangles; empty rectangles come back as {0, 0, 0, 0}.
inline RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  return IsEmpty(r) ? RECT{} : r;
}

}  // namespace win::internal
