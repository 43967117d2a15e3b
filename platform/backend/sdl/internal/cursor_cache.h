// The window system's cursor shown over our SDL windows, one SDL colour cursor per image,
// magnified as the windows are.
#pragma once

#include <vector>

#include "platform/backend/sdl/internal/sdl_objects.h"
#include "platform/host/host.h"

namespace platform::sdl {

class CursorCache {
 public:
  explicit CursorCache(int scale = 1) : scale_(scale) {}
  // Shows the image as the cursor, with its hot spot, or hides the cursor when there is none.
  void Show(const CursorImage* image);

 private:
  struct Entry {
    CursorImage image;
    Cursor cursor;
  };
  int scale_;
  std::vector<Entry> entries_;
  // What is shown: an entry, or nothing while the cursor is hidden.
  const Entry* shown_ = nullptr;
  bool hidden_ = false;
};

}  // namespace platform::sdl
