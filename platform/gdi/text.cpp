// Fonts and text on device contexts.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/font_engine.h"
#include "platform/gdi/internal/objects.h"

namespace win {

namespace internal {

// Opens the font on first use and keeps it in the font object, so later calls reuse it. A handle
// that names no font gets the system font instead. The reference is into that object, so it must
// not be used after the object is deleted.
const Font& FontOf(HFONT font) {
  HandleKind kind;
  bool named = HandleTable::Get().KindOf(font.raw, &kind) && kind == HandleKind::Font;
  FontObject& object = HandleTable::Get().Get<FontObject>(
      named ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  if (!object.font) {
    const LOGFONT& lf = object.logFont;
    FontRequest request;
    // The name may come straight from a caller's LOGFONT and lack a zero byte, so the search for
    // its end stops at the size of the field.
    request.face = std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    request.height = lf.lfHeight;
    request.weight = lf.lfWeight;
    request.italic = lf.lfItalic != 0;
    request.underline = lf.lfUnderline != 0;
    object.font = OpenFont(request);
  }
  return *object.font;
}

SIZE DialogBaseUnits(HFONT font) {
  // The argument is a Font and not an HFONT, so this picks the other overload and does not
  // recurse.
  return DialogBaseUnits(FontOf(font));
}

}  // namespace internal

namespace {

// A negative length gives empty text; cast unchecked to size_t it would become a huge one. The
// length is not worked out from a terminating zero.
std::string_view Text(const char* text, int length) {
  if (!text || length <= 0) return {};
  return {text, static_cast<std::size_t>(length)};
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return HFONT{};
  auto object = std::make_unique<internal::FontObject>();
  // Only the description is stored; FontOf opens the font when it is first needed.
  object->logFont = *font;
  return HandleTable::Get().Add<HandleKind::Font>(std::move(object));
}

BOOL TextOut(HDC hdc, int x, int y, const char* text, int length) {
  internal::Canvas c;
  internal::DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !internal::CanvasOf(hdc, &c)) return FALSE;
  const internal::Font& font = internal::FontOf(dc->font);
  std::string_view s = Text(text, length);
  SIZE extent = internal::TextExtent(font, s);
  // The canvas origin turns the context's coordinates into those of the surface.
  int left = x + c.origin.x, top = y + c.origin.y;
  if (dc->bkMode == OPAQUE) {
    // Clipping first keeps the row writes below within the clip: text from 10 to 60 with a clip
    // that ends at 40 fills columns 10 to 39.
    RECT band = Intersection({left, top, left + extent.cx, top + extent.cy}, c.clip);
    std::uint32_t background = internal::ResolveColor(*dc, dc->bkColor);
    for (LONG row = band.top; row < band.bottom; ++row) {
      std::fill(c.surface->Row(row) + band.left, c.surface->Row(row) + band.right, background);
    }
    c.surface->MarkDirty(band);
  }
  // Drawn after the band, which would otherwise cover the glyphs. The position stays unclipped and
  // the clip goes along separately, so text that is partly cut off keeps its place.
  internal::DrawGlyphs(*c.surface, c.clip, left, top, s, internal::ResolveColor(*dc, dc->textColor),
                       font);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size) {
  internal::DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !size) return FALSE;
  *size = internal::TextExtent(internal::FontOf(dc->font), Text(text, length));
  return TRUE;
}

// Packs the height into the high word and the width into the low one: 40 wide and 16 high gives
// 0x00100028. Each keeps only its low 16 bits, so a width of 70000 comes out as 4464.
DWORD GetTextExtent(HDC hdc, const char* text, int length) {
  SIZE size;
  // size is not initialised, so it may be read only after this call succeeds.
  if (!GetTextExtentPoint(hdc, text, length, &size)) return 0;
  return (static_cast<DWORD>(size.cy & 0xFFFF) << 16) | static_cast<DWORD>(size.cx & 0xFFFF);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
  internal::DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !metrics) return FALSE;
  const internal::Font& font = internal::FontOf(dc->font);
  internal::FontMetrics m = internal::MetricsOf(font);
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  metrics->tmInternalLeading = m.internalLeading;
  metrics->tmExternalLeading = m.externalLeading;
  metrics->tmAveCharWidth = m.avgCharWidth;
  metrics->tmMaxCharWidth = m.maxCharWidth;
  auto* object = static_cast<internal::FontObject*>(HandleTable::Get().FindAnyRaw(dc->font.raw));
  // The weight is the one asked for in the LOGFONT, while the other values come from the opened
  // font.
  metrics->tmWeight = object ? object->logFont.lfWeight : FW_NORMAL;
  return TRUE;
}

}  // namespace win
