// Filling, rectangles, lines, pixels and blits.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/objects.h"

namespace win {

using internal::Canvas;
using internal::DeviceContextObject;

namespace {

// The rectangle in surface coordinates, cut to what may be drawn.
RECT OnCanvas(const Canvas& c, RECT r) {
  // The origin moves logical coordinates to surface coordinates before the cut, because the clip
  // is already in surface coordinates. The result may be empty, which the callers test for or
  // leave to FillArea.
  r.left += c.origin.x;
  r.right += c.origin.x;
  r.top += c.origin.y;
  r.bottom += c.origin.y;
  return Intersection(r, c.clip);
}

// Writes rows without bounds checks, so the area must already be cut by OnCanvas. Right and bottom
// are exclusive.
void FillArea(Canvas& c, const RECT& area, std::uint32_t pixel) {
  if (IsEmpty(area)) return;
  for (LONG y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = c.surface->Row(y);
    std::fill(row + area.left, row + area.right, pixel);
  }
  c.surface->MarkDirty(area);
}

const internal::BrushObject* BrushOf(HBRUSH brush) {
  return HandleTable::Get().Find<internal::BrushObject>(brush);
}
const internal::PenObject* PenOf(HPEN pen) {
  return HandleTable::Get().Find<internal::PenObject>(pen);
}

// Pixels are 0xRRGGBB with the top byte 0, so the modes that could set that byte mask it off.
// Modes without a case here draw the plain pen colour.
std::uint32_t ApplyRop2(int rop2, std::uint32_t dest, std::uint32_t pen) {
  switch (rop2) {
    case R2_BLACK:
      return 0;
    case R2_WHITE:
      return 0xFFFFFF;
    case R2_NOT:
      return ~dest & 0xFFFFFF;
    case R2_XORPEN:
      return (dest ^ pen) & 0xFFFFFF;
    default:
      return pen;
  }
}

// A ternary raster operation on one pixel: bit k of the operation's index says whether the
// combination (pattern, source, destination) = (k & 4, k & 2, k & 1) gives a set bit.
std::uint32_t ApplyRop3(int index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Each set bit of the index adds one of the eight input combinations. For SRCCOPY the index is
  // 0xCC, bits 2, 3, 6 and 7: the four with k & 2 set, which together give s whatever p and d are.
  std::uint32_t result = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(index & (1 << k))) continue;
    result |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return result & 0xFFFFFF;
}

// The source matters when flipping it can change the result, that is when index bits k and k + 2
// differ for k = 0, 1, 4 or 5, the bits that 0x33 selects. PATCOPY (0xF0) has equal pairs and
// gives 0; SRCCOPY (0xCC) differs in all four.
bool UsesSource(DWORD rop) {
  return (((rop >> 2) ^ rop) & 0x330000) != 0;
}

// With no brush or a hollow one the pattern is 0, so a raster operation that uses it still has a
// defined operand.
std::uint32_t PatternPixel(const DeviceContextObject& dc) {
  const internal::BrushObject* b = BrushOf(dc.brush);
  return b && !b->hollow ? internal::ResolveColor(dc, b->color) : 0;
}

struct Blit {
  DWORD rop;
  std::uint32_t pattern;
};

// Writes the rows of one blit whose source pixels are already gathered, row by row.
void WriteRow(std::uint32_t* dest, const std::uint32_t* source, LONG count, const Blit& blit) {
  // Bits 16 to 23 of the code are the truth table for ApplyRop3, as 0xCC in 0x00CC0020. The cases
  // below compare the whole code and are shortcuts for common operations.
  int index = static_cast<int>((blit.rop >> 16) & 0xFF);
  switch (blit.rop) {
    case SRCCOPY:
      std::memmove(dest, source, static_cast<std::size_t>(count) * sizeof *dest);
      return;
    case SRCINVERT:
      for (LONG i = 0; i < count; ++i)
        dest[i] = (dest[i] ^ source[i]) & 0xFFFFFF;
      return;
    case SRCAND:
      for (LONG i = 0; i < count; ++i)
        dest[i] &= source[i];
      return;
    case SRCPAINT:
      for (LONG i = 0; i < count; ++i)
        dest[i] = (dest[i] | source[i]) & 0xFFFFFF;
      return;
    default:
      for (LONG i = 0; i < count; ++i) {
        // PatBlt passes no source. It has already refused operations that depend on one, so the 0
        // used here cannot affect the result.
        dest[i] = ApplyRop3(index, blit.pattern, source ? source[i] : 0, dest[i]);
      }
  }
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Canvas c;
  DeviceContextObject* dc = internal::FindDC(hdc);
  const internal::BrushObject* b = BrushOf(brush);
  if (!rect || !dc || !b || !internal::CanvasOf(hdc, &c)) return FALSE;
  // A hollow brush paints nothing, yet the call still succeeds.
  if (!b->hollow) FillArea(c, OnCanvas(c, *rect), internal::ResolveColor(*dc, b->color));
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Canvas c;
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !internal::CanvasOf(hdc, &c)) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const internal::PenObject* pen = PenOf(dc->pen);
  bool outline = pen && pen->style != PS_NULL;
  const internal::BrushObject* brush = BrushOf(dc->brush);
  if (brush && !brush->hollow) {
    // The fill leaves a one-pixel border for the outline, however wide the pen is; a wider pen is
    // painted over the fill afterwards. Without an outline the right and bottom edges still lose a
    // pixel: 0 to 10 fills pixels 0 to 8.
    RECT inside = outline ? RECT{left + 1, top + 1, right - 1, bottom - 1}
                          : RECT{left, top, right - 1, bottom - 1};
    FillArea(c, OnCanvas(c, inside), internal::ResolveColor(*dc, brush->color));
  }
  if (outline && right > left && bottom > top) {
    std::uint32_t color = internal::ResolveColor(*dc, pen->color);
    int w = std::max(pen->width, 1);
    // Four strips make the outline, and min and max keep each inside the rectangle when the pen is
    // wider than it. The corners are painted twice, which does no harm as the colour is the same.
    FillArea(c, OnCanvas(c, {left, top, right, std::min(top + w, bottom)}), color);
    FillArea(c, OnCanvas(c, {left, std::max(bottom - w, top), right, bottom}), color);
    FillArea(c, OnCanvas(c, {left, top, std::min(left + w, right), bottom}), color);
    FillArea(c, OnCanvas(c, {std::max(right - w, left), top, right, bottom}), color);
  }
  return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = {x, y};
  return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
  POINT previous;
  if (!MoveToEx(hdc, x, y, &previous)) return 0;
  // The old position is packed with y in the high word and x in the low one, so (3, 2) gives
  // 0x00020003. Coordinates are cut to 16 bits, and a return of 0 can mean either failure or an
  // old position of (0, 0).
  return (static_cast<DWORD>(previous.y & 0xFFFF) << 16) | static_cast<DWORD>(previous.x & 0xFFFF);
}

BOOL LineTo(HDC hdc, int x, int y) {
  Canvas c;
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !internal::CanvasOf(hdc, &c)) return FALSE;
  POINT from = dc->position;
  // The position moves before the pen is looked at, so a line with a null pen still moves it.
  dc->position = {x, y};
  const internal::PenObject* pen = PenOf(dc->pen);
  if (!pen || pen->style == PS_NULL) return TRUE;
  std::uint32_t color = internal::ResolveColor(*dc, pen->color);
  // Bresenham from the current position up to, not including, the end point.
  int dx = std::abs(x - from.x), sx = from.x < x ? 1 : -1;
  // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx = 3, dy
  // = -1 and err starts at 2; the pixels drawn are (0, 0), (1, 0) and (2, 1).
  int dy = -std::abs(y - from.y), sy = from.y < y ? 1 : -1;
  int err = dx + dy;
  int px = from.x, py = from.y;
  RECT touched{};
  while (px != x || py != y) {
    int sxp = px + c.origin.x, syp = py + c.origin.y;
    // Clipping is per pixel while the stepping goes on outside the clip, so the visible part of a
    // line has the same pixels as it would unclipped.
    if (sxp >= c.clip.left && sxp < c.clip.right && syp >= c.clip.top && syp < c.clip.bottom) {
      std::uint32_t& pixel = c.surface->Row(syp)[sxp];
      pixel = ApplyRop2(dc->rop2, pixel, color);
      RECT one{sxp, syp, sxp + 1, syp + 1};
      touched =
          IsEmpty(touched)
              ? one
              : RECT{std::min(touched.left, one.left), std::min(touched.top, one.top),
                     std::max(touched.right, one.right), std::max(touched.bottom, one.bottom)};
    }
    // Both tests use the error from before this step, so x and y can both advance in one pass,
    // giving a diagonal move.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      px += sx;
    }
    if (e2 <= dx) {
      err += dx;
      py += sy;
    }
  }
  c.surface->MarkDirty(touched);
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Canvas c;
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !internal::CanvasOf(hdc, &c)) return CLR_INVALID;
  RECT one = OnCanvas(c, {x, y, x + 1, y + 1});
  if (IsEmpty(one)) return CLR_INVALID;
  std::uint32_t pixel = internal::ResolveColor(*dc, color);
  FillArea(c, one, pixel);
  // The surface keeps red in the high byte and COLORREF keeps it in the low one, so the channels
  // are swapped on the way out. The result is the colour as resolved, which may differ from the
  // one asked for.
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Canvas c;
  if (!internal::CanvasOf(hdc, &c, internal::Use::Read)) return CLR_INVALID;
  RECT one = OnCanvas(c, {x, y, x + 1, y + 1});
  if (IsEmpty(one)) return CLR_INVALID;
  std::uint32_t pixel = c.surface->Row(one.top)[one.left];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Canvas c;
  DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !internal::CanvasOf(hdc, &c) || UsesSource(rop)) return FALSE;
  // A negative extent reaches back from x: x = 10 with width -4 covers 6 to 10. x must change
  // before the sign of width does.
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  RECT area = OnCanvas(c, {x, y, x + width, y + height});
  if (IsEmpty(area)) return TRUE;
  Blit blit{rop, PatternPixel(*dc)};
  if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS) {
    FillArea(c, area, rop == PATCOPY ? blit.pattern : rop == BLACKNESS ? 0 : 0xFFFFFF);
    return TRUE;
  }
  for (LONG row = area.top; row < area.bottom; ++row) {
    WriteRow(c.surface->Row(row) + area.left, nullptr, area.right - area.left, blit);
  }
  c.surface->MarkDirty(area);
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  if (!UsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
  Canvas d, s;
  DeviceContextObject* dc = internal::FindDC(dest);
  if (!dc || !internal::CanvasOf(dest, &d) || !internal::CanvasOf(source, &s, internal::Use::Read))
    return FALSE;
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
  // Mirroring: a negative extent on one side only flips that axis.
  bool flipX = (width < 0) != (sourceWidth < 0), flipY = (height < 0) != (sourceHeight < 0);
  // The signs are dropped only after flipX and flipY have been worked out from them.
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  if (sourceWidth < 0) sourceX += sourceWidth, sourceWidth = -sourceWidth;
  if (sourceHeight < 0) sourceY += sourceHeight, sourceHeight = -sourceHeight;
  RECT area = OnCanvas(d, {x, y, x + width, y + height});
  if (IsEmpty(area)) return TRUE;
  Blit blit{rop, PatternPixel(*dc)};
  LONG count = area.right - area.left;
  // Source pixels are gathered first, so a blit within one surface reads what was there.
  std::vector<std::uint32_t> gathered(static_cast<std::size_t>(count) * (area.bottom - area.top));
  std::vector<LONG> columns(static_cast<std::size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    // Steps count from the unclipped left edge, so clipping does not shift or rescale the picture.
    // Stretching 2 columns to 4 gives steps 0, 0, 1, 1, or 1, 1, 0, 0 when flipped; shrinking 4 to
    // 2 gives 0, 2. The product is taken in 64 bits to avoid overflow.
    long long step = (static_cast<long long>(area.left - d.origin.x - x) + i) * sourceWidth / width;
    columns[static_cast<std::size_t>(i)] =
        static_cast<LONG>(flipX ? sourceWidth - 1 - step : step) + sourceX + s.origin.x;
  }
  std::vector<bool> rowInside(static_cast<std::size_t>(area.bottom - area.top));
  for (LONG row = area.top; row < area.bottom; ++row) {
    long long step = static_cast<long long>(row - d.origin.y - y) * sourceHeight / height;
    LONG sy = static_cast<LONG>(flipY ? sourceHeight - 1 - step : step) + sourceY + s.origin.y;
    std::uint32_t* out = gathered.data() + static_cast<std::size_t>(row - area.top) * count;
    bool inside = sy >= s.clip.top && sy < s.clip.bottom;
    // A row outside the source leaves its destination row untouched, whereas a column outside the
    // source is read as black and goes through the raster operation.
    rowInside[static_cast<std::size_t>(row - area.top)] = inside;
    if (!inside) continue;
    const std::uint32_t* in = s.surface->Row(sy);
    for (LONG i = 0; i < count; ++i) {
      LONG sx = columns[static_cast<std::size_t>(i)];
      out[i] = sx >= s.clip.left && sx < s.clip.right ? in[sx] : 0;
    }
  }
  for (LONG row = area.top; row < area.bottom; ++row) {
    if (!rowInside[static_cast<std::size_t>(row - area.top)]) continue;
    WriteRow(d.surface->Row(row) + area.left,
             gathered.data() + static_cast<std::size_t>(row - area.top) * count, count, blit);
  }
  d.surface->MarkDirty(area);
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  if (!UsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
  Canvas d, s;
  DeviceContextObject* dc = internal::FindDC(dest);
  if (!dc || !internal::CanvasOf(dest, &d, internal::Use::CopyTo) ||
      !internal::CanvasOf(source, &s, internal::Use::Read)) {
    return FALSE;
  }
  // Unlike PatBlt and StretchBlt, a negative extent draws nothing here.
  if (width <= 0 || height <= 0) return TRUE;
  // Cut the destination to what may be drawn and to where the source has pixels.
  RECT area = OnCanvas(d, {x, y, x + width, y + height});
  // The shifts turn a destination surface coordinate into a source one: with origins at 0, x = 10
  // and sourceX = 30 give shiftX = 20, so column 12 reads column 32.
  LONG shiftX = (sourceX + s.origin.x) - (x + d.origin.x);
  LONG shiftY = (sourceY + s.origin.y) - (y + d.origin.y);
  // The source clip is moved into destination coordinates. After the intersection each pixel read
  // lies within the source clip, and destination pixels with no source stay as they are.
  RECT sourceArea{s.clip.left - shiftX, s.clip.top - shiftY, s.clip.right - shiftX,
                  s.clip.bottom - shiftY};
  area = Intersection(area, sourceArea);
  if (IsEmpty(area)) return TRUE;
  // A bitmap copied to a window is copied when the window's pixels are next needed, and not at
  // all when later copies cover it whole by then; the bitmap keeps its pixels until then.
  if (rop == SRCCOPY && !d.bitmap && s.bitmap) {
    d.surface->PutOff({area, s.bitmap, shiftX, shiftY});
    return TRUE;
  }
  if (!d.bitmap) {
    // Both calls come before the first row is touched, because WriteRow may combine the new pixels
    // with what earlier put-off copies were to leave there.
    d.surface->Settle();
    d.surface->AwaitWritable();
  }
  Blit blit{rop, PatternPixel(*dc)};
  LONG count = area.right - area.left;
  bool sameSurface = d.surface == s.surface;
  // Within one surface, copy rows in the order that never reads a row already written.
  bool upward = sameSurface && shiftY < 0;
  // The row order does not help when source and destination share a row, so each row is first
  // copied aside. Otherwise a pixel-by-pixel operation with a negative shiftX would read pixels it
  // had just changed.
  std::vector<std::uint32_t> row(sameSurface ? static_cast<std::size_t>(count) : 0);
  for (LONG i = 0; i < area.bottom - area.top; ++i) {
    // With shiftY = -1, row 3 reads row 2 and must be written before row 2 is, hence bottom to
    // top.
    LONG dy = upward ? area.bottom - 1 - i : area.top + i;
    const std::uint32_t* in = s.surface->Row(dy + shiftY) + area.left + shiftX;
    if (sameSurface) {
      std::memcpy(row.data(), in, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
      in = row.data();
    }
    WriteRow(d.surface->Row(dy) + area.left, in, count, blit);
  }
  d.surface->MarkDirty(area);
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto pen = std::make_unique<internal::PenObject>();
  // Styles other than PS_NULL all become solid, and a width below 1 becomes 1.
  pen->style = style == PS_NULL ? PS_NULL : PS_SOLID;
  pen->width = std::max(width, 1);
  pen->color = color;
  return HandleTable::Get().Add<HandleKind::Pen>(std::move(pen));
}

}  // namespace win
