// Where a bitmap's pixels are. A blank bitmap gets its black pixels when they are first needed,
// so that one whose pixels are never used takes no room. A bitmap made from a DIB on a screen
// without a palette keeps the DIB, in the DIB's own depth, until something draws into it. Reading
// it decodes the DIB into a surface, which it keeps while it is among the few bitmaps read most
// recently: a blit from it is then a plain copy, and the bitmaps that are not being shown take no
// more room than their DIBs.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/internal/gdi_state.h"
#include "platform/gdi/internal/objects.h"

namespace win::internal {

namespace {

// The most bitmaps that keep a DIB and a surface at once. A program that shows a sequence of up
// to this many bitmaps over and over decodes each of them once.
constexpr std::size_t kMostDecoded = 12;

// Makes room for one more decoded bitmap by dropping the surface of the one read longest ago.
void MakeRoom() {
  std::size_t decoded = 0;
  BitmapObject* oldest = nullptr;
  HandleTable::Get().ForEach(HandleKind::Bitmap, [&](std::uint32_t, HandleObject* object) {
    auto* b = static_cast<BitmapObject*>(object);
    if (!b->dib || !b->surface) return;
    ++decoded;
    if (!oldest || b->lastRead < oldest->lastRead) oldest = b;
  });
  if (decoded >= kMostDecoded) oldest->surface.reset();
}

void Decode(BitmapObject& b) {
  b.lastRead = ++Gdi().bitmapReads;
  if (b.surface) return;
  MakeRoom();
  b.surface = std::make_shared<Surface>(b.dib->Decode());
}

}  // namespace

Surface& BitmapObject::PixelsToRead() {
  if (dib) {
    Decode(*this);
  } else if (!surface) {
    surface = std::make_shared<Surface>(width, height);
  }
  return *surface;
}

Surface& BitmapObject::PixelsToDraw() {
  Surface& pixels = PixelsToRead();
  dib.reset();
  return pixels;
}

}  // namespace win::internal
