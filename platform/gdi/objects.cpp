// Stock objects, brushes and the deletion of graphic objects.
#include <array>
#include <cstdio>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/gdi_state.h"
#include "platform/gdi/internal/objects.h"

namespace win {

namespace {

using internal::kStockCount;

// Gives the object to the handle table and marks the new handle permanent, the mark by which
// DeleteObject refuses it. The typed handle becomes a plain HGDIOBJ on return, so brushes, pens,
// fonts and palettes fit in one array.
template <HandleKind K, class T>
HGDIOBJ MakeStock(std::unique_ptr<T> object) {
  Handle<K> h = HandleTable::Get().Add<K>(std::move(object));
  HandleTable::Get().MarkPermanent(h.raw);
  return h;
}

HGDIOBJ Brush(COLORREF color, bool hollow = false) {
  auto b = std::make_unique<internal::BrushObject>();
  b->color = color;
  b->hollow = hollow;
  return MakeStock<HandleKind::Brush>(std::move(b));
}

HGDIOBJ Pen(int style, COLORREF color) {
  auto p = std::make_unique<internal::PenObject>();
  p->style = style;
  p->color = color;
  return MakeStock<HandleKind::Pen>(std::move(p));
}

HGDIOBJ Font(const char* face, int height, int weight) {
  auto f = std::make_unique<internal::FontObject>();
  // snprintf cuts a name that is too long and still ends it with a zero byte.
  std::snprintf(f->logFont.lfFaceName, sizeof f->logFont.lfFaceName, "%s", face);
  f->logFont.lfHeight = height;
  f->logFont.lfWeight = weight;
  return MakeStock<HandleKind::Font>(std::move(f));
}

// The default palette holds the 20 colours every 8-bit screen keeps.
HGDIOBJ DefaultPalette() {
  static constexpr BYTE kColors[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  auto p = std::make_unique<internal::PaletteObject>();
  for (const auto& c : kColors)
    p->entries.push_back({c[0], c[1], c[2], 0});
  return MakeStock<HandleKind::Palette>(std::move(p));
}

// Each call adds a whole new set of permanent objects to the handle table, so GetStockObject calls
// it only while the gdi state holds no set.
std::array<HGDIOBJ, kStockCount> MakeStockObjects() {
  // The braces start each slot as an empty handle, so an index that gets no object below yields
  // that empty handle and not garbage.
  std::array<HGDIOBJ, kStockCount> stock{};
  stock[WHITE_BRUSH] = Brush(RGB(255, 255, 255));
  stock[LTGRAY_BRUSH] = Brush(RGB(192, 192, 192));
  stock[GRAY_BRUSH] = Brush(RGB(128, 128, 128));
  stock[DKGRAY_BRUSH] = Brush(RGB(64, 64, 64));
  stock[BLACK_BRUSH] = Brush(RGB(0, 0, 0));
  // The colour value is the same as BLACK_BRUSH's; only the hollow flag tells the two apart.
  stock[NULL_BRUSH] = Brush(0, true);
  stock[WHITE_PEN] = Pen(PS_SOLID, RGB(255, 255, 255));
  stock[BLACK_PEN] = Pen(PS_SOLID, RGB(0, 0, 0));
  stock[NULL_PEN] = Pen(PS_NULL, 0);
  stock[OEM_FIXED_FONT] = Font("Monospace", 12, 400);
  stock[ANSI_FIXED_FONT] = Font("Monospace", 12, 400);
  stock[ANSI_VAR_FONT] = Font("Sans", 12, 400);
  stock[SYSTEM_FONT] = Font("System", 16, 700);
  stock[DEVICE_DEFAULT_FONT] = Font("System", 16, 700);
  stock[DEFAULT_PALETTE] = DefaultPalette();
  stock[SYSTEM_FIXED_FONT] = Font("Monospace", 16, 400);
  return stock;
}

}  // namespace

namespace internal {

// The state lives in the layer's record, which ResetPlatform drops, so a reference taken from here
// must not be kept across a reset.
GdiState& Gdi() {
  return platform::LayerRecord<GdiState>(platform::Layer::Gdi);
}

}  // namespace internal

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= kStockCount) return HGDIOBJ{};
  std::optional<std::array<HGDIOBJ, kStockCount>>& stock = internal::Gdi().stock;
  // Built on the first request and kept in the gdi state, so later calls return the same handles.
  // Once that state is dropped, the next call builds a new set.
  if (!stock) stock = MakeStockObjects();
  return (*stock)[static_cast<std::size_t>(index)];
}

// Unlike the stock brushes, this one is not marked permanent, so DeleteObject can remove it.
HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<internal::BrushObject>();
  b->color = color;
  return HandleTable::Get().Add<HandleKind::Brush>(std::move(b));
}

// Deletes the five kinds listed below. A handle of another kind, or one the table does not know,
// counts as misuse; a stock object is refused without being counted.
BOOL DeleteObject(HGDIOBJ object) {
  HandleTable& table = HandleTable::Get();
  HandleKind kind;
  // kind has no value until KindOf succeeds, so KindOf must stay first in the && chain.
  bool graphic = table.KindOf(object.raw, &kind) &&
                 (kind == HandleKind::Bitmap || kind == HandleKind::Palette ||
                  kind == HandleKind::Brush || kind == HandleKind::Pen || kind == HandleKind::Font);
  if (!graphic) {
    table.CountMisuse();
    return FALSE;
  }
  // Tested before the removal, because the stock array goes on handing out these handles.
  if (table.IsPermanent(object.raw)) return FALSE;
  return table.RemoveRaw(object.raw, kind) ? TRUE : FALSE;
}

}  // namespace win
