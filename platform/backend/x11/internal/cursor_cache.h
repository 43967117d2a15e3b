// The window system's cursor as X cursors, one per image, magnified as the windows are. X defines
// cursors per window: the cache makes them, and the caller defines them on its windows.
#pragma once

#include <optional>
#include <vector>

#include "platform/host/host.h"

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::x11 {

// The colours cursors may have: all of the image's, through the RENDER extension where the server
// has it, or black and white only, by each pixel's brightness.
enum class CursorColours { AsTheServerCan, BlackAndWhite };

class CursorCache {
 public:
  CursorCache(Display* display, int scale, CursorColours colours = CursorColours::AsTheServerCan);
  CursorCache(CursorCache&& other) noexcept;
  CursorCache& operator=(CursorCache&& other) noexcept;
  CursorCache(const CursorCache&) = delete;
  CursorCache& operator=(const CursorCache&) = delete;
  ~CursorCache();

  // The X cursor that shows the image, or one that shows nothing for none; 0 when the server
  // cannot make it (said once on stderr). Owned by the cache until it goes.
  unsigned long For(const CursorImage* image);

 private:
  struct Entry {
    CursorImage image;
    unsigned long cursor;
  };
  unsigned long Make(const CursorImage& image);
  // Whether cursors take all colours: the server is asked the first time.
  bool FullColour();
  void FreeAll();

  Display* display_;
  int scale_;
  // All colours or not, once known.
  std::optional<CursorColours> colours_;
  std::vector<Entry> entries_;
  // The cursor that shows nothing, once made.
  std::optional<unsigned long> invisible_;
};

}  // namespace platform::x11
