#include "platform/backend/x11/internal/cursor_cache.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "platform/backend/x11/internal/x_failures.h"

namespace platform::x11 {

namespace {

// A program that keeps making new cursor images gets its oldest ones freed.
constexpr std::size_t kMostCursors = 32;

bool SameImage(const CursorImage& a, const CursorImage& b) {
  return a.pixels.width == b.pixels.width && a.pixels.height == b.pixels.height &&
         a.hotSpot == b.hotSpot && a.pixels.pixels == b.pixels.pixels && a.opaque == b.opaque;
}

// A two-colour cursor: each shown pixel black or white by its brightness.
Cursor MakeCursor(Display* display, const CursorImage& image, int scale) {
  const win::Surface& in = image.pixels;
  if (in.width <= 0 || in.height <= 0 || image.opaque.size() != in.pixels.size()) return 0;
  const int width = in.width * scale, height = in.height * scale;
  const int pitch = (width + 7) / 8;
  std::vector<char> light(static_cast<std::size_t>(pitch) * height),
      shown(static_cast<std::size_t>(pitch) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int fromX = x / scale, fromY = y / scale;
      const std::size_t i = static_cast<std::size_t>(fromY) * in.width + fromX;
      if (!image.opaque[i]) continue;
      const std::uint32_t c = in.Row(fromY)[fromX];
      const int brightness = ((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF);
      const std::size_t at = static_cast<std::size_t>(y) * pitch + x / 8;
      shown[at] = static_cast<char>(shown[at] | (1 << (x % 8)));
      if (brightness >= 128 * 10) light[at] = static_cast<char>(light[at] | (1 << (x % 8)));
    }
  }
  const Window root = DefaultRootWindow(display);
  Pixmap source = XCreateBitmapFromData(display, root, light.data(), static_cast<unsigned>(width),
                                        static_cast<unsigned>(height));
  Pixmap mask = XCreateBitmapFromData(display, root, shown.data(), static_cast<unsigned>(width),
                                      static_cast<unsigned>(height));
  XColor white{}, black{};
  white.red = white.green = white.blue = 0xFFFF;
  // The hot spot is the top left corner of its magnified pixel.
  const auto hotX =
      static_cast<unsigned>(std::clamp<int>(image.hotSpot.x, 0, in.width - 1) * scale);
  const auto hotY =
      static_cast<unsigned>(std::clamp<int>(image.hotSpot.y, 0, in.height - 1) * scale);
  Cursor cursor = XCreatePixmapCursor(display, source, mask, &white, &black, hotX, hotY);
  XFreePixmap(display, source);
  XFreePixmap(display, mask);
  return cursor;
}

}  // namespace

CursorCache::CursorCache(Display* display, int scale) : display_(display), scale_(scale) {}

CursorCache::~CursorCache() {
  if (BrokenConnection(display_)) return;
  for (const Entry& e : entries_) {
    if (e.cursor) XFreeCursor(display_, e.cursor);
  }
  if (invisible_) XFreeCursor(display_, invisible_);
}

unsigned long CursorCache::For(const CursorImage* image) {
  if (!image) {
    if (!invisible_) {
      const char none = 0;
      Pixmap empty = XCreateBitmapFromData(display_, DefaultRootWindow(display_), &none, 1, 1);
      XColor black{};
      invisible_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
      XFreePixmap(display_, empty);
    }
    return invisible_;
  }
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return SameImage(e.image, *image); });
  if (found != entries_.end()) return found->cursor;
  if (entries_.size() >= kMostCursors) {
    if (entries_.front().cursor) XFreeCursor(display_, entries_.front().cursor);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({*image, MakeCursor(display_, *image, scale_)});
  return entries_.back().cursor;
}

}  // namespace platform::x11
