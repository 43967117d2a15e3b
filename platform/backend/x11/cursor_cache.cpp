/*
 * Turns cursor images into X cursors and keeps them, so that asking again for an equal image costs
 * a comparison and not a new cursor. A request that misses is checked, magnified to ARGB and then
 * made either through RENDER or as a two-colour bitmap cursor, whichever the server or the
 * constructor's choice allows. The cache owns the cursors it hands out and frees them on eviction,
 * move assignment and destruction, so the display has to stay open until then.
 */
#include "platform/backend/x11/internal/cursor_cache.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <expected>
#include <string>
#include <utility>

namespace platform::x11 {

namespace {

// A program that keeps making new cursor images gets its oldest ones freed.
constexpr std::size_t kMostCursors = 32;

// Compares by value, rows last: equal sizes are what keep the reads of q's rows within its width
// and height. A difference in a pixel the mask hides still makes two images different.
bool SameImage(const CursorImage& a, const CursorImage& b) {
  const win::Surface &p = a.pixels, &q = b.pixels;
  if (p.width != q.width || p.height != q.height || a.hotSpot != b.hotSpot ||
      a.opaque != b.opaque) {
    return false;
  }
  for (int y = 0; y < p.height; ++y) {
    if (!std::equal(p.Row(y), p.Row(y) + p.width, q.Row(y))) return false;
  }
  return true;
}

// The image's pixels as 0xAARRGGBB, the shown ones with full alpha and the others all zero (so
// also with premultiplied alpha), magnified by the scale.
std::expected<win::Surface, std::string> ArgbPixels(const CursorImage& image, int scale) {
  const win::Surface& in = image.pixels;
  // The loop below indexes the mask unchecked and relies on this size test. The product is taken
  // in size_t so that it cannot overflow an int.
  if (in.width <= 0 || in.height <= 0 ||
      image.opaque.size() != static_cast<std::size_t>(in.width) * in.height) {
    return std::unexpected("the image has no pixels, or its mask does not fit them");
  }
  win::Surface argb(in.width, in.height);
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      bool shown = image.opaque[static_cast<std::size_t>(y) * in.width + x];
      // The incoming top byte is dropped: a shown 0x00123456 becomes 0xFF123456, a hidden one 0.
      argb.Row(y)[x] = shown ? 0xFF000000u | (in.Row(y)[x] & 0xFFFFFFu) : 0;
    }
  }
  return win::Magnified(argb, scale);
}

// Goes from client pixels to a pixmap, a picture and then the cursor. The steps between can be
// freed at once, since the server keeps what the cursor needs. Returns 0 when the format is
// missing or Xlib rejects the image description.
Cursor ColourCursor(Display* display, win::Surface& argb, int hotX, int hotY) {
  XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
  if (!format) return 0;
  XImage image{};
  image.width = argb.width;
  image.height = argb.height;
  image.format = ZPixmap;
  // Borrowed from the surface and read as one block, so its rows must follow one another without a
  // gap. XDestroyImage must not be called on this image, as it would free the pixels.
  image.data = reinterpret_cast<char*>(argb.Row(0));
  // The pixels are in this machine's order; Xlib reorders them for the server where it differs.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = 32;
  image.bytes_per_line = argb.width * 4;
  image.bits_per_pixel = 32;
  if (!XInitImage(&image)) return 0;
  Pixmap pixmap =
      XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(argb.width),
                    static_cast<unsigned>(argb.height), 32);
  // Made on the pixmap, not the root window: a GC only works with drawables of its own depth, and
  // the root's is often not 32.
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, &image, 0, 0, 0, 0, static_cast<unsigned>(argb.width),
            static_cast<unsigned>(argb.height));
  XFreeGC(display, gc);
  Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
  Cursor cursor = XRenderCreateCursor(display, picture, static_cast<unsigned>(hotX),
                                      static_cast<unsigned>(hotY));
  XRenderFreePicture(display, picture);
  XFreePixmap(display, pixmap);
  return cursor;
}

// Light pixels show white, dark ones black, as the eye weighs red, green and blue.
bool Light(std::uint32_t pixel) {
  std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  // The weights add up to 1000, so the sum is compared with 128 * 1000 without fractions. Pure
  // green gives 255 * 587 = 149685 and shows white; pure red gives 255 * 299 = 76245 and shows
  // black.
  return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

Cursor BlackAndWhiteCursor(Display* display, const win::Surface& argb, int hotX, int hotY) {
  // Bitmaps in rows of whole bytes, the first pixel in the lowest bit.
  const int rowBytes = (argb.width + 7) / 8;
  std::vector<char> shown(static_cast<std::size_t>(rowBytes) * argb.height);
  std::vector<char> white(shown.size());
  for (int y = 0; y < argb.height; ++y) {
    for (int x = 0; x < argb.width; ++x) {
      std::uint32_t pixel = argb.Row(y)[x];
      // With a width of 10 a row takes (10 + 7) / 8 = 2 bytes, so pixel 9 of row 3 is in byte 3 *
      // 2 + 1 = 7, as bit 1 << 1.
      const std::size_t at = static_cast<std::size_t>(y) * rowBytes + x / 8;
      const char bit = static_cast<char>(1 << (x % 8));
      if (pixel >> 24) shown[at] |= bit;
      if ((pixel >> 24) && Light(pixel)) white[at] |= bit;
    }
  }
  Window root = DefaultRootWindow(display);
  auto width = static_cast<unsigned>(argb.width), height = static_cast<unsigned>(argb.height);
  Pixmap source = XCreateBitmapFromData(display, root, white.data(), width, height);
  Pixmap mask = XCreateBitmapFromData(display, root, shown.data(), width, height);
  Cursor cursor = 0;
  if (source && mask) {
    // Set bits of the source take the first colour and clear ones the second; dark keeps its
    // zeros, which is black. Pixels clear in the mask are not drawn.
    XColor light{}, dark{};
    light.red = light.green = light.blue = 0xFFFF;
    light.flags = dark.flags = DoRed | DoGreen | DoBlue;
    cursor = XCreatePixmapCursor(display, source, mask, &light, &dark, static_cast<unsigned>(hotX),
                                 static_cast<unsigned>(hotY));
  }
  if (source) XFreePixmap(display, source);
  if (mask) XFreePixmap(display, mask);
  return cursor;
}

void SayCannot(const char* why) {
  std::fprintf(stderr, "vistrel: cannot make a cursor: %s\n", why);
}

}  // namespace

CursorCache::CursorCache(Display* display, int scale, CursorColours colours)
    : display_(display), scale_(scale) {
  // Only a demand for black and white is settled here; otherwise colours_ stays empty and
  // FullColour asks the server when the first image is made.
  if (colours == CursorColours::BlackAndWhite) colours_ = colours;
}

// The null display marks the source as owning nothing, so its destructor frees nothing. The
// optional is exchanged because a moved-from one would still hold its cursor.
CursorCache::CursorCache(CursorCache&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)),
      scale_(other.scale_),
      colours_(other.colours_),
      entries_(std::move(other.entries_)),
      invisible_(std::exchange(other.invisible_, std::nullopt)) {}

CursorCache& CursorCache::operator=(CursorCache&& other) noexcept {
  if (this != &other) {
    // The old cursors go first, while display_ is still the connection they were made on.
    FreeAll();
    display_ = std::exchange(other.display_, nullptr);
    scale_ = other.scale_;
    colours_ = other.colours_;
    entries_ = std::move(other.entries_);
    invisible_ = std::exchange(other.invisible_, std::nullopt);
  }
  return *this;
}

CursorCache::~CursorCache() {
  FreeAll();
}

void CursorCache::FreeAll() {
  if (!display_) return;
  for (const Entry& e : entries_) {
    // A zero stands for an image that could not be made, and there is nothing to free for it.
    if (e.cursor) XFreeCursor(display_, e.cursor);
  }
  entries_.clear();
  if (invisible_ && *invisible_) XFreeCursor(display_, *invisible_);
  invisible_.reset();
}

// Null asks for the cursor that shows nothing. The result is 0 when none could be made; otherwise
// it still belongs to the cache, and later calls with new images may free it.
unsigned long CursorCache::For(const CursorImage* image) {
  if (!image) {
    // A failed attempt is stored as 0, which still counts as set, so it is made and complained
    // about once. It lives outside entries_ and is never evicted.
    if (!invisible_) {
      // One pixel that is not shown.
      invisible_ = BlackAndWhiteCursor(display_, win::Surface(1, 1), 0, 0);
      if (!*invisible_) SayCannot("the server did not make the cursor that shows nothing");
    }
    return *invisible_;
  }
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return SameImage(e.image, *image); });
  // A hit does not move the entry, so eviction goes by age and not by last use: the 33rd different
  // image pushes out the first, even one in constant use.
  if (found != entries_.end()) return found->cursor;
  // An image the server cannot take is kept without a cursor, so that it is tried once.
  unsigned long cursor = Make(*image);
  if (entries_.size() >= kMostCursors) {
    if (entries_.front().cursor) XFreeCursor(display_, entries_.front().cursor);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({*image, cursor});
  return cursor;
}

unsigned long CursorCache::Make(const CursorImage& image) {
  auto argb = ArgbPixels(image, scale_);
  if (!argb) {
    SayCannot(argb.error().c_str());
    return 0;
  }
  // The hot spot is the top left corner of its magnified pixel.
  const win::Surface& in = image.pixels;
  // Clamped before it is scaled, so that it stays inside the magnified image: x = 40 in an image
  // 32 wide at scale 2 becomes 31 * 2 = 62 of 64. ArgbPixels has already refused empty images, so
  // the upper bound is at least 0.
  int hotX = std::clamp<int>(image.hotSpot.x, 0, in.width - 1) * scale_;
  int hotY = std::clamp<int>(image.hotSpot.y, 0, in.height - 1) * scale_;
  Cursor cursor = FullColour() ? ColourCursor(display_, *argb, hotX, hotY)
                               : BlackAndWhiteCursor(display_, *argb, hotX, hotY);
  if (!cursor) SayCannot("the server did not make it");
  return cursor;
}

bool CursorCache::FullColour() {
  if (!colours_) {
    // Colour cursors came with version 0.5 of RENDER.
    int event = 0, error = 0, major = 0, minor = 0;
    // The order matters: the version is asked only once the extension is known to be there.
    // Version 0.4 fails, 0.5 and 1.0 pass.
    bool render = XRenderQueryExtension(display_, &event, &error) &&
                  XRenderQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 5) &&
                  XRenderFindStandardFormat(display_, PictStandardARGB32);
    // Kept for the life of the cache, so the server is asked once.
    colours_ = render ? CursorColours::AsTheServerCan : CursorColours::BlackAndWhite;
  }
  return *colours_ == CursorColours::AsTheServerCan;
}

}  // namespace platform::x11
