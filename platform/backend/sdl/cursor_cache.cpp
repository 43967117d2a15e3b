#include "platform/backend/sdl/internal/cursor_cache.h"

#include <algorithm>
#include <cstdio>

namespace platform::sdl {

namespace {

// A program that keeps making new cursor images gets its oldest ones freed.
constexpr std::size_t kMostCursors = 32;

// Compares by content, with the cheap size tests first to settle most mismatches before the pixels
// are read.
bool SameImage(const CursorImage& a, const CursorImage& b) {
  return a.pixels.width == b.pixels.width && a.pixels.height == b.pixels.height &&
         a.hotSpot == b.hotSpot && a.pixels.pixels == b.pixels.pixels && a.opaque == b.opaque;
}

Cursor MakeCursor(const CursorImage& image, int scale) {
  const win::Surface& in = image.pixels;
  if (in.width <= 0 || in.height <= 0 || image.opaque.size() != in.pixels.size()) return {};
  const int width = in.width * scale, height = in.height * scale;
  PixelSurface surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return {};
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < width; ++x) {
      const int fromX = x / scale, fromY = y / scale;
      std::size_t i = static_cast<std::size_t>(fromY) * in.width + fromX;
      row[x] = image.opaque[i] ? 0xFF000000u | (in.Row(fromY)[fromX] & 0xFFFFFFu) : 0;
    }
  }
  // The hot spot is the top left corner of its magnified pixel.
  int hotX = std::clamp<int>(image.hotSpot.x, 0, in.width - 1) * scale;
  int hotY = std::clamp<int>(image.hotSpot.y, 0, in.height - 1) * scale;
  return Cursor(SDL_CreateColorCursor(surface.get(), hotX, hotY));
}

}  // namespace

void CursorCache::Show(const CursorImage* image) {
  if (!image) {
    if (!hidden_) SDL_ShowCursor(SDL_DISABLE);
    hidden_ = true;
    return;
  }
  if (!shown_ || !SameImage(shown_->image, *image)) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return SameImage(e.image, *image); });
    if (found == entries_.end()) {
      // An image SDL cannot take is kept without a cursor, so that it is tried once; the cursor
      // stays as it was.
      Cursor cursor = MakeCursor(*image, scale_);
      if (!cursor) std::fprintf(stderr, "vistrel: cannot make a cursor: %s\n", SDL_GetError());
      if (entries_.size() >= kMostCursors) entries_.erase(entries_.begin());
      entries_.push_back({*image, std::move(cursor)});
      found = entries_.end() - 1;
    }
    if (found->cursor) SDL_SetCursor(found->cursor.get());
    shown_ = &*found;
  }
  if (hidden_) SDL_ShowCursor(SDL_ENABLE);
  hidden_ = false;
}

}  // namespace platform::sdl
