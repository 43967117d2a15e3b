// The font engine behind GDI text: faces found through fontconfig, glyphs rendered by FreeType
// in monochrome, as Windows 3.x drew text, from text read as DecodeCharacter reads it (UTF-8, and
// code page 1252 for bytes that are not valid UTF-8). A character the face lacks comes from the
// nearest font that fontconfig finds with it, at the same size; one that no font has is a box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/internal/font_units.h"
#include "platform/host/surface.h"
#include "platform/kernel/basic_types.h"

namespace win::internal {

struct FontRequest {
  std::string face;  // "MS Sans Serif", "Arial", "System", "Courier", ...; case does not matter
  // As LOGFONT's lfHeight: > 0 the cell height in pixels, < 0 the character (em) height in
  // pixels, 0 the system font's 16-pixel cell. Clamped to kMaxFontHeight either way.
  int height = 0;
  int weight = 400;  // 400 normal, 700 bold; 0 (don't care) is normal
  bool italic = false;
  bool underline = false;
  bool operator==(const FontRequest&) const = default;
};

inline constexpr int kMaxFontHeight = 1000;

// As TEXTMETRIC, in pixels: height = ascent + descent, internalLeading = height - em size.
// avgCharWidth is the weighted average of the lowercase letters and the space (the weights
// OpenType gives for xAvgCharWidth), as Windows 3.x defined it.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int avgCharWidth = 0;
  int maxCharWidth = 0;
  bool operator==(const FontMetrics&) const = default;
};

// An opened, sized face. Immutable to its users; its glyphs are rendered on first use and kept.
// GDI runs on one thread, so fonts are not shared across threads.
class Font;

// Never fails. Face names map to the fonts that stand in for Windows' own ("MS Sans Serif",
// "Arial", "System" to Liberation Sans; "Courier" to Liberation Mono; "Times New Roman" to
// Liberation Serif), other names to the fontconfig font of that family; what is not installed
// falls back to Liberation Sans, then DejaVu Sans, then any font fontconfig offers, and without
// any font file to a built-in font that draws boxes. The metrics are those of the face alone. The
// same request gives the same Font.
std::shared_ptr<const Font> OpenFont(const FontRequest& request);
// Opens the font in one file, uncached (the face name of the request is not used); an unreadable
// or broken file gives the built-in font.
std::shared_ptr<const Font> OpenFontFile(const std::filesystem::path& file,
                                         const FontRequest& request);

FontMetrics MetricsOf(const Font& font);
// The family that was opened ("Liberation Sans", ...), empty for the built-in font.
std::string_view FamilyOf(const Font& font);
// Width in pixels of text, the sum of the advances of its characters, and the height of the cell.
SIZE TextExtent(const Font& font, std::string_view text);
// Dialog base units of a dialog in this font: the average width of the 52 letters of the
// alphabet, rounded, and the cell height.
SIZE DialogBaseUnits(const Font& font);
// Draws the glyphs of text with the top-left of its cell at (x, y) in the pixel value color,
// clipped to clip and the surface, and marks what was drawn dirty. The underline of an
// underlined font is drawn too; the background is the caller's.
void DrawGlyphs(Surface& surface, const RECT& clip, int x, int y, std::string_view text,
                std::uint32_t color, const Font& font);

// The Unicode character of a code page 1252 byte; nothing for the five bytes it leaves undefined.
std::optional<char32_t> CodePage1252ToUnicode(std::uint8_t byte);

}  // namespace win::internal
