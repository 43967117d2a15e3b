// Device contexts, object selection, bitmaps and device capabilities.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/dib_decoder.h"
#include "platform/gdi/internal/gdi_state.h"
#include "platform/gdi/internal/objects.h"
#include "platform/kernel/verify.h"

namespace win {

using internal::BitmapObject;
using internal::DeviceContextObject;

namespace {

HBITMAP AddBitmap(std::unique_ptr<BitmapObject> object) {
  return HandleTable::Get().Add<HandleKind::Bitmap>(std::move(object));
}

// Wraps a finished surface. The size is repeated in the object so that it can be asked for without
// touching the pixels, and with no DIB set, PixelsToRead hands out this very surface.
HBITMAP AddBitmap(std::shared_ptr<Surface> surface) {
  auto object = std::make_unique<BitmapObject>();
  object->width = surface->width;
  object->height = surface->height;
  object->surface = std::move(surface);
  return AddBitmap(std::move(object));
}

// The bitmap every memory device context starts with: one black pixel, shared by all of them.
HBITMAP DefaultBitmap() {
  // A reference into the GDI record, so the handle made below is stored there and later calls
  // return the same one.
  HBITMAP& bitmap = internal::Gdi().defaultBitmap;
  if (!bitmap) {
    bitmap = AddBitmap(std::make_shared<Surface>(1, 1));
    HandleTable::Get().MarkPermanent(bitmap.raw);
  }
  return bitmap;
}

// The result has neither a target nor a bitmap, and the caller must supply one: CreateWindowDC
// sets a target, CreateCompatibleDC a bitmap. Which of the two is present is how the rest of the
// code tells window contexts from memory contexts.
std::unique_ptr<DeviceContextObject> NewDC() {
  auto dc = std::make_unique<DeviceContextObject>();
  dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  dc->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  dc->palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  return dc;
}

platform::ScreenFormat& Screen() {
  return internal::Gdi().screen;
}

BitmapObject* FindBitmap(HBITMAP bitmap) {
  return HandleTable::Get().Find<BitmapObject>(bitmap);
}

}  // namespace

namespace internal {

// The context refers to its bitmap by handle and does not own it, so only the bitmap's
// selectedInto mark is cleared here. The bitmap may already be gone, hence the lookup, and a mark
// that names another context is left alone.
DeviceContextObject::~DeviceContextObject() {
  if (BitmapObject* b = static_cast<BitmapObject*>(HandleTable::Get().FindAnyRaw(bitmap.raw))) {
    if (b->selectedInto.raw == 0 || HandleTable::Get().FindAnyRaw(b->selectedInto.raw) == this) {
      b->selectedInto = HDC{};
    }
  }
}

HDC CreateWindowDC(HWND window, std::unique_ptr<DrawTarget> target) {
  auto dc = NewDC();
  dc->window = window;
  dc->target = std::move(target);
  return HandleTable::Get().Add<HandleKind::DeviceContext>(std::move(dc));
}

DeviceContextObject* FindDC(HDC hdc) {
  return HandleTable::Get().Find<DeviceContextObject>(hdc);
}

HWND WindowOfDC(HDC hdc) {
  DeviceContextObject* dc = FindDC(hdc);
  return dc && dc->target ? dc->window : HWND{};
}

// Resolves a context to the surface, origin and clip to work on. A window's surface comes from its
// target, a memory context's from the selected bitmap. CopyTo skips the settling and waiting for a
// window, but counts as drawing for a bitmap. On false the canvas may be only partly filled and
// must not be used.
bool CanvasOf(HDC hdc, Canvas* canvas, Use use) {
  DeviceContextObject* dc = FindDC(hdc);
  if (!dc) return false;
  if (dc->target) {
    canvas->surface = dc->target->surface();
    if (!canvas->surface) return false;
    if (use != Use::CopyTo) {
      canvas->surface->Settle();
      // A window's pixels may be on their way to the display: drawing waits until they are there.
      if (use == Use::Draw) canvas->surface->AwaitWritable();
    }
    canvas->origin = dc->target->origin();
    // Clipping to the surface as well keeps drawing inside the pixels when the target's clip
    // reaches beyond them.
    canvas->clip = Intersection(dc->target->clip(), canvas->surface->Bounds());
    return true;
  }
  BitmapObject* b = FindBitmap(dc->bitmap);
  if (!b) return false;
  // Reading must not go through PixelsToDraw: that drops the kept DIB, after which the decoded
  // surface is the only copy and can no longer be discarded to make room.
  canvas->surface = use == Use::Read ? &b->PixelsToRead() : &b->PixelsToDraw();
  // Must follow the call above, which may be what creates the bitmap's surface.
  canvas->bitmap = b->surface;
  // A bitmap that put-off copies read is changed only once they are made, and one whose pixels
  // the host shows straight from it (see Surface::SettleButLast) once they are there.
  if (use != Use::Read) {
    if (canvas->surface->lent > 0) Surface::SettleAll();
    canvas->surface->AwaitWritable();
  }
  canvas->origin = {};
  canvas->clip = canvas->surface->Bounds();
  return true;
}

}  // namespace internal

// The context passed in is ignored. The new one starts on the shared one-pixel bitmap, so drawing
// is clipped to a single pixel until a larger bitmap is selected.
HDC CreateCompatibleDC(HDC) {
  auto dc = NewDC();
  dc->bitmap = DefaultBitmap();
  return HandleTable::Get().Add<HandleKind::DeviceContext>(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || dc->target) return FALSE;  // window device contexts are released, not deleted
  return HandleTable::Get().Remove(hdc) ? TRUE : FALSE;
}

// Returns the object previously held, which callers keep to restore it later, or a null handle
// when nothing was changed. Kinds without a case, palettes among them, are counted as misuse.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  HandleKind kind;
  if (!dc || !HandleTable::Get().KindOf(object.raw, &kind)) {
    HandleTable::Get().CountMisuse();
    return HGDIOBJ{};
  }
  switch (kind) {
    case HandleKind::Brush:
      return std::exchange(dc->brush, HBRUSH{object.raw});
    case HandleKind::Pen:
      return std::exchange(dc->pen, HPEN{object.raw});
    case HandleKind::Font:
      return std::exchange(dc->font, HFONT{object.raw});
    case HandleKind::Bitmap: {
      if (dc->target) return HGDIOBJ{};  // only memory device contexts hold bitmaps
      HBITMAP bitmap{object.raw};
      BitmapObject& b = HandleTable::Get().Get<BitmapObject>(bitmap);
      bool shared = bitmap == DefaultBitmap();
      // A bitmap belongs to one memory context at a time. If it is in context A, selecting it into
      // B returns null and leaves B unchanged, while selecting it into A again is allowed. A mark
      // naming a context that no longer exists does not block. The default bitmap is never marked,
      // so many contexts can hold it at once.
      if (!shared && b.selectedInto && b.selectedInto != hdc && internal::FindDC(b.selectedInto)) {
        return HGDIOBJ{};
      }
      HBITMAP old = std::exchange(dc->bitmap, bitmap);
      // The old mark is cleared before the new one is set. When the same bitmap is selected again,
      // old and new are one object, and the reverse order would leave it unmarked while still
      // selected.
      if (BitmapObject* previous = FindBitmap(old); previous && old != DefaultBitmap()) {
        previous->selectedInto = HDC{};
      }
      if (!shared) b.selectedInto = hdc;
      return old;
    }
    default:
      HandleTable::Get().CountMisuse();
      return HGDIOBJ{};
  }
}

// Answers from the current screen format whatever the context, even an invalid one. At 8 bits per
// pixel or fewer the screen counts as a palette device: NUMCOLORS is then 20 and SIZEPALETTE 256,
// against -1 and 0 at 24 bits.
int GetDeviceCaps(HDC, int index) {
  platform::ScreenFormat screen = Screen();
  bool palette = screen.bitsPerPixel <= 8;
  switch (index) {
    case HORZRES:
      return screen.width;
    case VERTRES:
      return screen.height;
    case BITSPIXEL:
      return screen.bitsPerPixel;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return palette ? 20 : -1;
    case RASTERCAPS:
      return palette ? RC_PALETTE : 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case SIZEPALETTE:
      return palette ? 256 : 0;
    case NUMRESERVED:
      return palette ? 20 : 0;
    case COLORRES:
      return palette ? 18 : 24;
    default:
      return 0;
  }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  return dc ? std::exchange(dc->textColor, color) : CLR_INVALID;
}
COLORREF GetTextColor(HDC hdc) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  return dc ? std::exchange(dc->bkColor, color) : CLR_INVALID;
}
COLORREF GetBkColor(HDC hdc) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}
// Zero is neither of the two modes, so as a result it can only mean a bad context or a refused
// mode.
int SetBkMode(HDC hdc, int mode) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->bkMode, mode);
}
int GetBkMode(HDC hdc) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  return dc ? dc->bkMode : 0;
}
// The valid modes are the consecutive numbers from R2_BLACK to R2_WHITE, so a range check
// suffices; zero lies outside and signals failure.
int SetROP2(HDC hdc, int mode) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(dc->rop2, mode);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // The product is taken in 64 bits because 65536 by 65536 would overflow an int. The limit is
  // inclusive: 16384 by 16384 is exactly 2^28 pixels and passes.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1ll << 28)) {
    return HBITMAP{};
  }
  // Its pixels are made when they are first needed.
  auto object = std::make_unique<BitmapObject>();
  object->width = width;
  object->height = height;
  return AddBitmap(std::move(object));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT, DWORD bitsSize) {
  if (!header) return HBITMAP{};
  if (!(init & CBM_INIT)) {
    // A negative height marks a DIB stored top row first; only the size matters for a blank
    // bitmap, so -200 becomes 200.
    LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return CreateCompatibleBitmap(hdc, header->biWidth, height);
  }
  if (!info || !bits) return HBITMAP{};
  // Windows trusts the caller for the header and colour table; the pixel rows are bounded.
  std::span<const std::uint8_t> infoBytes(reinterpret_cast<const std::uint8_t*>(info),
                                          internal::DibInfoSize(info->bmiHeader));
  auto shape = internal::ReadDibShape(infoBytes);
  if (!shape) return HBITMAP{};
  // Takes the smaller of what the caller says it supplied and what the image needs, so the span
  // never exceeds either.
  std::span<const std::uint8_t> bitsBytes(static_cast<const std::uint8_t*>(bits),
                                          std::min<std::size_t>(bitsSize, shape->bitsBytes));
  // Decoding cannot be put off here: done later, it would match against whatever the system
  // palette had become by then.
  if (internal::ScreenHasPalette()) {
    // Pixels take the nearest colours of the system palette as it is now.
    auto decoded = internal::DecodeDib(infoBytes, bitsBytes);
    for (std::uint32_t& pixel : decoded->pixels)
      pixel = internal::ForScreen(pixel);
    decoded->dirty = {};
    return AddBitmap(std::make_shared<Surface>(std::move(*decoded)));
  }
  // On other screens a pixel's colour depends on nothing but the DIB: the bitmap keeps the DIB,
  // smaller than its decoded pixels, and decodes it only when its pixels are needed.
  auto object = std::make_unique<BitmapObject>();
  // Taken from the DIB's shape, so GetObject can report the size without decoding anything.
  object->width = shape->width;
  object->height = shape->height;
  object->dib = std::make_unique<internal::KeptDib>(infoBytes, bitsBytes, *shape);
  return AddBitmap(std::move(object));
}

// Returns the number of bytes written. A buffer smaller than the structure gets its leading part,
// and a negative size writes nothing and gives 0, as do a null buffer and kinds not handled below.
int GetObject(HGDIOBJ object, int size, void* buffer) {
  HandleKind kind;
  if (!HandleTable::Get().KindOf(object.raw, &kind) || !buffer) return 0;
  if (kind == HandleKind::Bitmap) {
    const BitmapObject& b = HandleTable::Get().Get<BitmapObject>(HBITMAP{object.raw});
    BITMAP bm;
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    // The depth reported is the screen's, not the DIB's: a bitmap made from a 4-bit DIB reports 24
    // on a 24-bit screen.
    bm.bmBitsPixel = static_cast<WORD>(Screen().bitsPerPixel);
    // Rows are rounded up to whole 16-bit words: 3 pixels at 8 bits are 24 bits, (24 + 15) / 16 =
    // 2 words, so 4 bytes.
    bm.bmWidthBytes = (bm.bmWidth * bm.bmBitsPixel + 15) / 16 * 2;
    int n = std::min<int>(size, sizeof bm);
    std::memcpy(buffer, &bm, static_cast<std::size_t>(std::max(n, 0)));
    return std::max(n, 0);
  }
  if (kind == HandleKind::Brush) {
    const auto& b = HandleTable::Get().Get<internal::BrushObject>(HBRUSH{object.raw});
    LOGBRUSH lb;
    lb.lbStyle = b.hollow ? BS_HOLLOW : BS_SOLID;
    lb.lbColor = b.color;
    int n = std::min<int>(size, sizeof lb);
    std::memcpy(buffer, &lb, static_cast<std::size_t>(std::max(n, 0)));
    return std::max(n, 0);
  }
  // A palette yields just its entry count as a 16-bit number, hence the two bytes required.
  if (kind == HandleKind::Palette && size >= 2) {
    const auto& p = HandleTable::Get().Get<internal::PaletteObject>(HPALETTE{object.raw});
    WORD count = static_cast<WORD>(p.entries.size());
    std::memcpy(buffer, &count, sizeof count);
    return 2;
  }
  return 0;
}

}  // namespace win

namespace platform {

// Replaces the format only. Existing bitmaps are not converted, while GetDeviceCaps and GetObject
// follow the new format from their next call.
void SetScreenFormat(ScreenFormat format) {
  win::Screen() = format;
}

ScreenFormat GetScreenFormat() {
  return win::Screen();
}

}  // namespace platform
