// Logical palettes, the system palette of 8-bit screens, and how colours become pixels.
#include <algorithm>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/gdi_state.h"
#include "platform/gdi/internal/objects.h"

namespace win {

using internal::PaletteObject;
using internal::Pixel;
using internal::SystemPalette;

namespace {

SystemPalette& System() {
  return internal::Gdi().systemPalette;
}

void (*paletteChangedHook)(HDC) = nullptr;

// Gives null when the lookup finds no palette; the callers turn that into their own failure value.
PaletteObject* FindPalette(HPALETTE palette) {
  return HandleTable::Get().Find<PaletteObject>(palette);
}

}  // namespace

namespace internal {

bool ScreenHasPalette() {
  return platform::GetScreenFormat().bitsPerPixel <= 8;
}

// On a palette screen the pixel is what the system palette's Nearest gives for the colour;
// otherwise it is the 24-bit colour itself. The top byte is cleared in both cases.
std::uint32_t ForScreen(std::uint32_t rgb) {
  return ScreenHasPalette() ? System().Nearest(rgb & 0xFFFFFF) : rgb & 0xFFFFFF;
}

// A top byte of 1 marks a palette index: 0x01000005 means entry 5 of the palette selected into the
// context. With any other top byte the low three bytes are read as red, green and blue.
std::uint32_t ResolveColor(const DeviceContextObject& dc, COLORREF color) {
  if ((color >> 24) == 1) {
    // The cast does not check the kind, so dc.palette must not name an object of another kind.
    // SelectPalette keeps to this by refusing such handles.
    const PaletteObject* p =
        static_cast<const PaletteObject*>(HandleTable::Get().FindAnyRaw(dc.palette.raw));
    std::size_t index = color & 0xFFFF;
    // Without a palette or entries there is nothing to index, so the colour becomes black.
    if (!p || p->entries.empty()) return ForScreen(0);
    // An index past the end falls back to entry 0: 300 in a palette of 256 gives the first colour.
    const PALETTEENTRY& e = p->entries[index < p->entries.size() ? index : 0];
    return ForScreen(Pixel(e.peRed, e.peGreen, e.peBlue));
  }
  return ForScreen(Pixel(GetRValue(color), GetGValue(color), GetBValue(color)));
}

void SetPaletteChangedHook(void (*hook)(HDC)) {
  paletteChangedHook = hook;
}

}  // namespace internal

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return HPALETTE{};
  auto object = std::make_unique<PaletteObject>();
  // The entries are copied, so the caller may free its LOGPALETTE afterwards.
  object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return HandleTable::Get().Add<HandleKind::Palette>(std::move(object));
}

// Only records the palette and the background flag; the system palette changes no earlier than
// RealizePalette. Returns the palette selected before, so that the caller can put it back.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
  internal::DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !FindPalette(palette)) return HPALETTE{};
  dc->paletteBackground = forceBackground != FALSE;
  return std::exchange(dc->palette, palette);
}

// Returns how many colours were newly taken into the system palette. 0 also stands for failure, a
// screen without a palette, or nothing to change.
UINT RealizePalette(HDC hdc) {
  internal::DeviceContextObject* dc = internal::FindDC(hdc);
  if (!dc || !internal::ScreenHasPalette()) return 0;
  PaletteObject* p = FindPalette(dc->palette);
  if (!p) return 0;
  SystemPalette& system = System();
  if (!dc->paletteBackground) {
    // The foreground palette gets the free system colours first.
    bool same = p->realized;
    // The realized flag alone is not enough: another foreground palette may have freed these
    // colours since, so each entry must still be present exactly.
    for (const PALETTEENTRY& e : p->entries) {
      same = same && system.Exact(Pixel(e.peRed, e.peGreen, e.peBlue)) >= 0;
    }
    if (same) return 0;
    system.FreeAll();
  }
  UINT changed = 0;
  for (const PALETTEENTRY& e : p->entries) {
    std::uint32_t rgb = Pixel(e.peRed, e.peGreen, e.peBlue);
    // Exact goes first, so a colour already present, including a repeat within this palette, takes
    // no second place. A colour that Take refuses is not counted.
    if (system.Exact(rgb) < 0 && system.Take(rgb)) ++changed;
  }
  p->realized = true;
  // Called last, when the system palette and the realized flag are both up to date for whatever
  // the hook reads.
  if (changed && paletteChangedHook) paletteChangedHook(hdc);
  return changed;
}

// Clearing the flag makes the next foreground RealizePalette free and take the colours again even
// if all are still present. Other kinds of object succeed with nothing done.
BOOL UnrealizeObject(HGDIOBJ object) {
  HandleKind kind;
  if (!HandleTable::Get().KindOf(object.raw, &kind)) return FALSE;
  if (kind == HandleKind::Palette) {
    HandleTable::Get().Get<PaletteObject>(HPALETTE{object.raw}).realized = false;
  }
  return TRUE;
}

// Picks the smallest squared distance. For colour (100, 0, 0), entry (0, 0, 0) is 10000 away and
// (128, 0, 0) only 784, so the second wins. Equal distances keep the lower index, and an empty
// palette gives 0.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  PaletteObject* p = FindPalette(palette);
  if (!p) return CLR_INVALID;
  long best = -1;
  UINT bestIndex = 0;
  for (std::size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    long dr = static_cast<long>(e.peRed) - GetRValue(color);
    long dg = static_cast<long>(e.peGreen) - GetGValue(color);
    long db = static_cast<long>(e.peBlue) - GetBValue(color);
    long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) {
      best = d;
      bestIndex = static_cast<UINT>(i);
    }
  }
  return bestIndex;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteObject* p = FindPalette(palette);
  // A start past the end must be refused here, or the unsigned subtraction below would wrap round.
  if (!p || start >= p->entries.size()) return 0;
  // With 256 entries, start 250 and count 10, this gives 6.
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  if (entries) std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

}  // namespace win
