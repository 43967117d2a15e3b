// The window system's cursor as X cursors, one per image, magnified as the windows are.
#pragma once

#include <vector>

#include "platform/host/host.h"

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::x11 {

class CursorCache {
 public:
  CursorCache(Display* display, int scale);
  CursorCache(const CursorCache&) = delete;
  CursorCache& operator=(const CursorCache&) = delete;
  ~CursorCache();

  // The X cursor that shows the image with its hot spot, or one that shows nothing for none; 0
  // when the server cannot make it. Owned by the cache.
  unsigned long For(const CursorImage* image);

 private:
  struct Entry {
    CursorImage image;
    unsigned long cursor = 0;
  };
  Display* display_;
  int scale_;
  std::vector<Entry> entries_;
  unsigned long invisible_ = 0;
};

}  // namespace platform::x11
