/*
 * Checks how fonts are opened, measured and drawn, and how text bytes become characters. Many
 * tests open a font, draw text on a surface of one background colour through the Picture helper,
 * and then compare whole pictures or count the changed pixels. Because the installed fonts differ
 * between machines, the expectations are mostly relations, ranges or sets of accepted families,
 * not fixed glyph shapes. The last part covers UTF-8 mixed with Windows-1252 bytes, first in the
 * decoding functions and then in the drawn result.
 */
#include "platform/gdi/internal/font_engine.h"

#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace win::internal {
namespace {

// The two colours differ in each of their three colour bytes. A pixel counts as ink simply when it
// is not the background, so text must not be drawn in the background colour.
constexpr std::uint32_t kBackground = 0x00123456;
constexpr std::uint32_t kInk = 0x00FEDCBA;

// The shared pointer from OpenFont is gone when this returns. The reference stays valid only while
// something else, namely the engine's cache, still holds the font.
const Font& Open(const std::string& face, int height, int weight = 400) {
  return *OpenFont({.face = face, .height = height, .weight = weight});
}

// The text drawn alone, with a margin of 40 pixels around the top-left of its cell.
Surface Picture(const Font& font, std::string_view text, std::uint32_t color = kInk) {
  // The 80 extra pixels leave 40 on each side of the cell, so ink outside the cell is recorded as
  // well. The surface size follows the extent, so pictures of texts with different extents differ
  // in size too.
  SIZE extent = TextExtent(font, text);
  Surface surface(extent.cx + 80, extent.cy + 80, kBackground);
  DrawGlyphs(surface, surface.Bounds(), 40, 40, text, color, font);
  return surface;
}

int InkCount(const Surface& surface) {
  int count = 0;
  for (std::uint32_t pixel : surface.pixels)
    count += pixel != kBackground;
  return count;
}

struct Mapping {
  const char* face;
  std::set<std::string> families;  // the stand-in, or its fallback when it is not installed
};

class FaceMapping : public testing::TestWithParam<Mapping> {};

TEST_P(FaceMapping, OpensTheStandInWithSaneMetrics) {
  // A positive height asks for the whole cell, a negative one for the characters without internal
  // leading. So 16 must give a height of 16, while -11 must give a height that is 11 once the
  // internal leading is taken off.
  for (int height : {-11, -13, 16, -24, 40}) {
    SCOPED_TRACE(height);
    const Font& font = Open(GetParam().face, height);
    EXPECT_TRUE(GetParam().families.contains(std::string(FamilyOf(font)))) << FamilyOf(font);
    FontMetrics m = MetricsOf(font);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    if (height > 0) {
      EXPECT_EQ(m.height, height);
    } else {
      EXPECT_EQ(m.height - m.internalLeading, -height);
    }
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GT(m.descent, 0);
    EXPECT_GE(m.internalLeading, 0);
    EXPECT_GE(m.externalLeading, 0);
    EXPECT_GT(m.avgCharWidth, 0);
    EXPECT_GE(m.maxCharWidth, m.avgCharWidth);
    EXPECT_EQ(TextExtent(font, "x").cy, m.height);
  }
}

const std::set<std::string> kSans = {"Liberation Sans", "DejaVu Sans"};
const std::set<std::string> kMono = {"Liberation Mono", "DejaVu Sans Mono"};
const std::set<std::string> kSerif = {"Liberation Serif", "DejaVu Serif"};

INSTANTIATE_TEST_SUITE_P(
    Faces, FaceMapping,
    testing::Values(Mapping{"MS Sans Serif", kSans}, Mapping{"Helv", kSans},
                    Mapping{"Arial", kSans}, Mapping{"Helvetica", kSans}, Mapping{"System", kSans},
                    Mapping{"", kSans}, Mapping{"Sans", kSans}, Mapping{"Courier", kMono},
                    Mapping{"Courier New", kMono}, Mapping{"Fixedsys", kMono},
                    Mapping{"Terminal", kMono}, Mapping{"Monospace", kMono},
                    Mapping{"Times New Roman", kSerif}, Mapping{"Tms Rmn", kSerif},
                    Mapping{"No Such Face Anywhere", kSans}, Mapping{"s", kSans},
                    Mapping{"DejaVu Sans Mono", {"DejaVu Sans Mono"}}));

TEST(FontEngine, UnknownFaceFallsBackToTheSansStandIn) {
  // The last name is not valid UTF-8 and must be treated like any other unknown face. Family,
  // metrics and pixels are all compared, so the fallback has to be the same font at the same size.
  for (const char* face : {"No Such Face Anywhere", "s", "\x80\xFF"}) {
    SCOPED_TRACE(face);
    const Font& unknown = Open(face, -13);
    const Font& sans = Open("MS Sans Serif", -13);
    EXPECT_EQ(FamilyOf(unknown), FamilyOf(sans));
    EXPECT_EQ(MetricsOf(unknown), MetricsOf(sans));
    EXPECT_EQ(Picture(unknown, "Abc").pixels, Picture(sans, "Abc").pixels);
  }
}

TEST(FontEngine, DialogFontHasTheClassicBaseUnits) {
  // "MS Sans Serif" 8 point at 96 dpi: 11-pixel characters in 13-pixel cells, base units 6x13
  // (the DejaVu fallback is a little larger than the Liberation stand-in).
  const Font& font = Open("MS Sans Serif", PointsToHeight(8));
  FontMetrics m = MetricsOf(font);
  EXPECT_GE(m.height, 13);
  EXPECT_LE(m.height, 14);
  EXPECT_GE(m.avgCharWidth, 5);
  EXPECT_LE(m.avgCharWidth, 7);
  // The horizontal unit is checked apart from the average character width, since the two may
  // differ: 5 is accepted for the average but not for the unit.
  SIZE units = DialogBaseUnits(font);
  EXPECT_GE(units.cx, 6);
  EXPECT_LE(units.cx, 7);
  EXPECT_EQ(units.cy, m.height);
}

TEST(FontEngine, SystemFontIsBoldInSixteenPixelCells) {
  const Font& system = Open("System", 16, 700);
  EXPECT_EQ(MetricsOf(system).height, 16);
  // Compares addresses: for this face a request for weight 400 gives the very same font as one for
  // 700, so it is bold either way.
  EXPECT_EQ(&Open("System", 16, 400), &system);
  EXPECT_GT(InkCount(Picture(system, "Hello")), InkCount(Picture(Open("Arial", 16), "Hello")));
}

TEST(FontEngine, PointsConvertAtNinetySixDpi) {
  struct Case {
    int points, height;
  };
  // The height is the points times 96 / 72, rounded and negated: 8 gives 10.67 and so -11, 10
  // gives 13.33 and so -13. Negative points turn the sign round, and zero stays zero.
  for (Case c :
       {Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{0, 0}, Case{-8, 11}, Case{72, -96}}) {
    EXPECT_EQ(PointsToHeight(c.points), c.height) << c.points;
  }
}

TEST(FontEngine, HeightZeroIsTheSystemCellAndHugeHeightsAreClamped) {
  EXPECT_EQ(MetricsOf(Open("Arial", 0)).height, 16);
  // INT_MIN has no positive counterpart in an int, so the limit has to be applied without simply
  // negating the height. The other two values lie just one beyond the limit on either side.
  for (int height : {INT_MAX, INT_MIN, kMaxFontHeight + 1, -kMaxFontHeight - 1}) {
    SCOPED_TRACE(height);
    FontMetrics m = MetricsOf(Open("Arial", height));
    EXPECT_GT(m.height, 0);
    EXPECT_LE(m.height - m.internalLeading, kMaxFontHeight);
  }
}

// The width of a joined text must equal the sum of its parts, so that callers can measure and
// place pieces separately. Pairs such as "AV" would break this if kerning were applied, and the
// two high bytes would if they were joined into one character.
TEST(FontEngine, ExtentsAreAdditive) {
  struct Case {
    const char* left;
    const char* right;
  };
  for (const char* face : {"Arial", "System", "Courier"}) {
    const Font& font = Open(face, -13);
    for (Case c : {Case{"a", "b"}, Case{"AV", "To"}, Case{" Can not find: ", "!"}, Case{"", "Wg"},
                   Case{"\x80", "\x81"}}) {
      SCOPED_TRACE(std::string(face) + " " + c.left + "|" + c.right);
      SIZE left = TextExtent(font, c.left);
      SIZE right = TextExtent(font, c.right);
      SIZE both = TextExtent(font, std::string(c.left) + c.right);
      EXPECT_EQ(both.cx, left.cx + right.cx);
      EXPECT_EQ(both.cy, MetricsOf(font).height);
    }
  }
  EXPECT_EQ(TextExtent(Open("Arial", -13), "").cx, 0);
}

// The narrowest and the widest letters must take the same room, and that width must also be what
// the metrics report as average.
TEST(FontEngine, MonospaceFaceHasOneAdvance) {
  const Font& font = Open("Courier", -13);
  EXPECT_EQ(TextExtent(font, "iiii").cx, TextExtent(font, "WWWW").cx);
  EXPECT_EQ(TextExtent(font, "i").cx, MetricsOf(font).avgCharWidth);
}

TEST(FontEngine, CacheGivesTheSameFontForTheSameRequest) {
  FontRequest request{.face = "Arial", .height = -13};
  // Held for the whole test, so the font cannot be freed and another one made at the same address,
  // which would spoil the pointer comparisons. Case in the face name does not matter, and weight 0
  // counts as the normal weight; any other difference gives another font.
  std::shared_ptr<const Font> first = OpenFont(request);
  EXPECT_EQ(OpenFont(request), first);
  EXPECT_EQ(OpenFont({.face = "ARIAL", .height = -13}), first);
  EXPECT_EQ(OpenFont({.face = "Arial", .height = -13, .weight = 0}), first);
  EXPECT_NE(OpenFont({.face = "Arial", .height = -14}), first);
  EXPECT_NE(OpenFont({.face = "Arial", .height = -13, .weight = 700}), first);
  EXPECT_NE(OpenFont({.face = "Arial", .height = -13, .italic = true}), first);
  EXPECT_NE(OpenFont({.face = "Arial", .height = -13, .underline = true}), first);
}

TEST(FontEngine, CodePage1252MapsToUnicode) {
  struct Case {
    std::uint8_t byte;
    std::optional<char32_t> character;
  };
  // Below 0x80 and from 0xA0 up, a byte is its own character number. In between, the code page has
  // its own characters, such as 0x80 for the euro sign, and five bytes with none: 0x81, 0x8D,
  // 0x8F, 0x90 and 0x9D.
  for (Case c : {Case{0x00, 0x0000}, Case{0x41, U'A'}, Case{0x7F, 0x007F}, Case{0x80, 0x20AC},
                 Case{0x81, std::nullopt}, Case{0x85, 0x2026}, Case{0x8A, 0x0160},
                 Case{0x8D, std::nullopt}, Case{0x8F, std::nullopt}, Case{0x90, std::nullopt},
                 Case{0x92, 0x2019}, Case{0x99, 0x2122}, Case{0x9D, std::nullopt},
                 Case{0x9F, 0x0178}, Case{0xA0, 0x00A0}, Case{0xE9, 0x00E9}, Case{0xFF, 0x00FF}}) {
    // Printed as an int, since a uint8_t would be written to the message as a raw character.
    EXPECT_EQ(CodePage1252ToUnicode(c.byte), c.character) << int{c.byte};
  }
}

TEST(FontEngine, EveryDefinedHighByteHasItsOwnGlyph) {
  // Undefined bytes draw the font's missing-character box; every defined one draws a real glyph.
  const Font& font = Open("Arial", -16);
  // Byte 0x81 has no character in the code page, so its picture serves as the sample of the
  // missing-character box.
  std::vector<std::uint32_t> box = Picture(font, "\x81").pixels;
  EXPECT_GT(InkCount(Picture(font, "\x81")), 0);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    // The no-break space has no ink, so it says nothing about real glyphs.
    if (byte == 0xA0) continue;
    std::string text(1, static_cast<char>(byte));
    bool defined = CodePage1252ToUnicode(static_cast<std::uint8_t>(byte)).has_value();
    // Works in both directions: a defined byte must differ from the box and an undefined one must
    // match it exactly. A single high byte is not valid UTF-8, so each one is read through the
    // code page.
    EXPECT_EQ(Picture(font, text).pixels != box, defined) << byte;
  }
  EXPECT_GT(InkCount(Picture(font, "\x80")), 0);
}

TEST(FontEngine, AllBytesIncludingZeroMeasureAndDraw) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte)
    all.push_back(static_cast<char>(byte));
  for (const char* face : {"Arial", "Courier", "System"}) {
    const Font& font = Open(face, -13);
    EXPECT_GT(TextExtent(font, all).cx, 0);
    EXPECT_GT(InkCount(Picture(font, all)), 0);
    // The explicit length keeps the zero byte in the string. The ink shows that drawing does not
    // stop at the zero.
    EXPECT_GT(InkCount(Picture(font, std::string("\0\xFF", 2))), 0);
  }
}

TEST(FontEngine, EveryDrawnPixelHasExactlyTheColour) {
  const Font& font = Open("Arial", -16);
  for (std::uint32_t color : {0x00000000u, 0x00FFFFFFu, 0x00ABCDEFu, 0x00010203u}) {
    Surface surface = Picture(font, " Image is a compressed bitmap.", color);
    int drawn = 0;
    for (std::uint32_t pixel : surface.pixels) {
      // A smoothed edge would leave a shade between the two colours, which this rejects. The
      // minimum count afterwards keeps an empty drawing from passing.
      ASSERT_TRUE(pixel == kBackground || pixel == color) << std::hex << pixel;
      drawn += pixel == color;
    }
    EXPECT_GT(drawn, 50);
  }
}

TEST(FontEngine, AsciiInkStaysInsideTheCell) {
  // The caller's opaque band covers the cell, so a notice drawn over another hides it. (Hinting
  // may lift the accents of capitals one row above the cell at small sizes.)
  std::string all;
  for (int byte = 0x20; byte < 0x7F; ++byte)
    all.push_back(static_cast<char>(byte));
  for (const char* face : {"MS Sans Serif", "System", "Arial", "Courier", "Times New Roman"}) {
    const Font& font = Open(face, face == std::string("System") ? 16 : -11);
    Surface surface = Picture(font, all);
    for (int y = 0; y < surface.height; ++y) {
      // Skips the rows of the cell, which starts at Picture's margin of 40. All rows above and
      // below must be untouched over the full width.
      if (y >= 40 && y < 40 + MetricsOf(font).height) continue;
      for (int x = 0; x < surface.width; ++x) {
        ASSERT_EQ(surface.Row(y)[x], kBackground) << face << " " << x << "," << y;
      }
    }
  }
}

// One clip rectangle together with the place of the text, both in the coordinates of a 40 x 20
// surface. The name becomes part of the test's name.
struct ClipCase {
  const char* name;
  RECT clip;
  int x, y;
};

class Clipping : public testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, DrawsExactlyTheUnclippedPixelsInsideClipAndSurface) {
  const ClipCase& c = GetParam();
  const Font& font = Open("Arial", -16);
  // Has wide letters, descenders, a tall bar and a byte above 0x7F, so that ink reaches different
  // edges of the cell.
  const std::string text = "Wgjy|\x80";
  // What the text looks like unclipped, drawn 40 pixels further right and down.
  Surface reference(120, 100, kBackground);
  // The offset of 40 keeps text that starts at a negative place on the surface: (-7,-9) becomes
  // (33,31). Pixel (x, y) of the clipped surface is then compared with (x + 40, y + 40) here.
  DrawGlyphs(reference, reference.Bounds(), c.x + 40, c.y + 40, text, kInk, font);

  Surface surface(40, 20, kBackground);
  DrawGlyphs(surface, c.clip, c.x, c.y, text, kInk, font);
  // Starts inside out, with the left and top edges at the far end and the others at zero, so the
  // first changed pixel sets all four. If left is still not below right after the loop, nothing
  // was drawn.
  RECT changed{surface.width, surface.height, 0, 0};
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      bool inClip = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
      std::uint32_t expected = inClip ? reference.Row(y + 40)[x + 40] : kBackground;
      ASSERT_EQ(surface.Row(y)[x], expected) << x << "," << y;
      if (surface.Row(y)[x] != kBackground) {
        changed = {std::min<LONG>(changed.left, x), std::min<LONG>(changed.top, y),
                   std::max<LONG>(changed.right, x + 1), std::max<LONG>(changed.bottom, y + 1)};
      }
    }
  }
  // The dirty area holds every changed pixel and nothing outside the clip.
  const RECT& dirty = surface.dirty;
  // Without a changed pixel the dirty area must stay empty. Otherwise it may be larger than the
  // ink, but not larger than the clip cut to the surface.
  if (changed.left >= changed.right) {
    EXPECT_EQ(dirty, RECT{});
  } else {
    EXPECT_LE(dirty.left, changed.left);
    EXPECT_LE(dirty.top, changed.top);
    EXPECT_GE(dirty.right, changed.right);
    EXPECT_GE(dirty.bottom, changed.bottom);
    EXPECT_GE(dirty.left, std::max<LONG>(c.clip.left, 0));
    EXPECT_GE(dirty.top, std::max<LONG>(c.clip.top, 0));
    EXPECT_LE(dirty.right, std::min<LONG>(c.clip.right, surface.width));
    EXPECT_LE(dirty.bottom, std::min<LONG>(c.clip.bottom, surface.height));
  }
}

// Besides partial clips, the list has clips that must let nothing through: one of zero width, one
// with its edges swapped and one right of the surface. Others move the text itself over an edge or
// past the clip.
INSTANTIATE_TEST_SUITE_P(Cases, Clipping,
                         testing::Values(ClipCase{"Whole", {0, 0, 40, 20}, 2, 1},
                                         ClipCase{"Inside", {5, 4, 23, 13}, 2, 1},
                                         ClipCase{"BeyondTheSurface", {-50, -50, 500, 500}, 2, 1},
                                         ClipCase{"TextOffTheTopLeft", {0, 0, 40, 20}, -7, -9},
                                         ClipCase{"TextOffTheBottomRight", {0, 0, 40, 20}, 25, 12},
                                         ClipCase{"OneColumn", {10, 0, 11, 20}, 2, 1},
                                         ClipCase{"OneRow", {0, 12, 40, 13}, 2, 1},
                                         ClipCase{"ClipMissesText", {0, 0, 40, 20}, 60, 1},
                                         ClipCase{"TextBelowClip", {0, 0, 40, 5}, 2, 8},
                                         ClipCase{"EmptyClip", {10, 10, 10, 20}, 2, 1},
                                         ClipCase{"InvertedClip", {30, 15, 5, 2}, 2, 1},
                                         ClipCase{"ClipOutsideSurface", {50, 0, 90, 20}, 45, 1}),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                           // The name is used as it is, so it must be unique and made of letters
                           // and digits, as GoogleTest requires.
                           return info.param.name;
                         });

TEST(FontEngine, FarCoordinatesDrawNothing) {
  const Font& font = Open("Arial", -13);
  // Adding a glyph's width to INT_MAX - 5 would overflow an int, and a wrapped result could land
  // on the surface. INT_MIN tries the same at the other end.
  for (POINT at : {POINT{INT_MAX - 5, 0}, POINT{INT_MIN, 0}, POINT{0, INT_MAX - 5},
                   POINT{0, INT_MIN}, POINT{INT_MIN, INT_MIN}}) {
    Surface surface(20, 20, kBackground);
    DrawGlyphs(surface, surface.Bounds(), at.x, at.y, "Wg", kInk, font);
    EXPECT_EQ(InkCount(surface), 0);
    EXPECT_EQ(surface.dirty, RECT{});
  }
}

TEST(FontEngine, UnderlineSpansTheTextBelowTheBaseline) {
  const std::string text = "ab c";
  for (const char* face : {"Arial", "System", "Courier"}) {
    SCOPED_TRACE(face);
    const Font& plain = Open(face, -13);
    const Font& underlined = *OpenFont({.face = face, .height = -13, .underline = true});
    FontMetrics m = MetricsOf(underlined);
    // Underlining must not change the metrics. The loop below also reads both pictures at the same
    // positions, which needs them to be equally large.
    EXPECT_EQ(MetricsOf(plain), m);
    int width = TextExtent(underlined, text).cx;
    Surface with = Picture(underlined, text);
    Surface without = Picture(plain, text);
    // Rows where the underline adds ink: ink across the whole extent and nothing else changed.
    std::vector<int> fullRows;
    for (int y = 0; y < with.height; ++y) {
      bool changed = false;
      for (int x = 0; x < with.width; ++x)
        changed |= with.Row(y)[x] != without.Row(y)[x];
      // Only rows in which the underline changed something are examined. In those, each pixel
      // across the text's width must be ink, the space included, and the rest must match the plain
      // picture.
      if (!changed) continue;
      for (int x = 0; x < with.width; ++x) {
        bool under = x >= 40 && x < 40 + width;
        ASSERT_EQ(with.Row(y)[x], under ? kInk : without.Row(y)[x]) << x << "," << y;
      }
      // Stored relative to the top of the cell, so it can be compared with the ascent: the first
      // underline row is at or below the baseline, and the last is still inside the cell.
      fullRows.push_back(y - 40);
    }
    ASSERT_FALSE(fullRows.empty());
    EXPECT_GE(fullRows.front(), m.ascent);
    EXPECT_LT(fullRows.back(), m.height);
  }
}

TEST(FontEngine, BoldAndItalicDrawDifferently) {
  const Font& regular = Open("MS Sans Serif", -13);
  const Font& bold = Open("MS Sans Serif", -13, 700);
  const Font& italic = *OpenFont({.face = "MS Sans Serif", .height = -13, .italic = true});
  EXPECT_GT(InkCount(Picture(bold, "Hello")), InkCount(Picture(regular, "Hello")));
  EXPECT_NE(Picture(italic, "Hello").pixels, Picture(regular, "Hello").pixels);
}

TEST(FontEngine, MissingWeightAndSlantAreSynthesized) {
  // A face that has only a regular style.
  const std::string face = "DejaVu Math TeX Gyre";
  // An unknown face opens as the fallback family, so a different family name here means that the
  // font is not on this machine.
  if (FamilyOf(Open(face, -13)) != face) GTEST_SKIP() << face << " is not installed";
  const Font& regular = Open(face, -13);
  const Font& bold = Open(face, -13, 700);
  const Font& italic = *OpenFont({.face = face, .height = -13, .italic = true});
  EXPECT_GT(InkCount(Picture(bold, "Hello")), InkCount(Picture(regular, "Hello")));
  // A bold made from the regular style must also advance further, not only have more ink.
  EXPECT_GT(TextExtent(bold, "Hello").cx, TextExtent(regular, "Hello").cx);
  EXPECT_NE(Picture(italic, "Hello").pixels, Picture(regular, "Hello").pixels);
}

// Writes font files into the test's temporary directory and removes them in the destructor, which
// runs after a failed assertion too.
class FontFile : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before a font is opened from it. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path;
  }
  ~FontFile() override {
    for (const auto& path : written_)
      std::filesystem::remove(path);
  }

 private:
  std::vector<std::filesystem::path> written_;
};

TEST_F(FontFile, MissingOrBrokenFileGivesTheBuiltInBoxes) {
  // The length is given because the data contains zero bytes, at which the string would otherwise
  // end.
  std::string truncatedFont("\x00\x01\x00\x00\x00\x0A\x00\x80\x00\x03\x00\x20", 12);
  // The four paths are a file that does not exist, an empty one, one of repeated bytes and one
  // that breaks off early. All have to end in the same usable font and not in a null pointer.
  for (const std::filesystem::path& path :
       {std::filesystem::path("/nonexistent/vistrel/font.ttf"), Write("empty.ttf", ""),
        Write("garbage.ttf", std::string(500, '\x5A')), Write("truncated.ttf", truncatedFont)}) {
    SCOPED_TRACE(path);
    std::shared_ptr<const Font> font =
        OpenFontFile(path, {.face = "", .height = -13, .underline = true});
    // The built-in font reports an empty family name, which tells it apart from an installed one.
    // For height -13 its cell is exactly 13 high, so it has no internal leading.
    EXPECT_EQ(FamilyOf(*font), "");
    FontMetrics m = MetricsOf(*font);
    EXPECT_EQ(m.height, 13);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    EXPECT_GT(m.avgCharWidth, 0);
    EXPECT_EQ(TextExtent(*font, "ab").cx, 2 * TextExtent(*font, "a").cx);
    EXPECT_GT(InkCount(Picture(*font, "A")), 0);
    // Every character looks the same in this font: a letter gives the same box as a byte without a
    // character.
    EXPECT_EQ(Picture(*font, "A").pixels, Picture(*font, "\x81").pixels);
    // Only the underline, which the request asked for, is drawn for a space.
    EXPECT_EQ(InkCount(Picture(*font, " ")), TextExtent(*font, " ").cx);
  }
}

TEST(TextDecoding, ValidUtf8IsReadAsSuchAndEveryOtherByteAsWindows1252) {
  struct Case {
    const char* name;
    std::string text;
    char32_t code;
    std::size_t length;
  };
  // A sequence that is not valid UTF-8 uses up only its first byte, which is then read as
  // Windows-1252: 0xC0 0xAF gives U+00C0 with length 1, and the next call starts at 0xAF. Byte
  // 0x81 becomes U+0081 here, while CodePage1252ToUnicode gives no value for it.
  const Case cases[] = {
      {"ASCII", "a", U'a', 1},
      {"two bytes", "\xC3\xA9", U'\u00E9', 2},
      {"three bytes", "\xE6\x97\xA5", U'\u65E5', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"highest", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"lone Latin-1 byte", "\xE9t", U'\u00E9', 1},
      {"1252 only", "\x80", U'\u20AC', 1},
      {"undefined in 1252", "\x81", U'\u0081', 1},
      {"lone continuation", "\xA9", U'\u00A9', 1},
      {"overlong", "\xC0\xAF", U'\u00C0', 1},
      {"overlong three bytes", "\xE0\x80\xAF", U'\u00E0', 1},
      {"surrogate", "\xED\xA0\x80", U'\u00ED', 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U'\u00F4', 1},
      {"cut short", "\xE6\x97", U'\u00E6', 1},
      {"cut short by ASCII", "\xE6\x97x", U'\u00E6', 1},
  };
  for (const Case& c : cases) {
    TextCharacter decoded = DecodeCharacter(c.text);
    EXPECT_EQ(decoded.code, c.code) << c.name;
    EXPECT_EQ(decoded.length, c.length) << c.name;
  }
  // Empty text has no character to step over, so a loop that advances by this length has to check
  // for the end itself.
  EXPECT_EQ(DecodeCharacter("").length, 0u);
}

TEST(TextDecoding, StepsAndConversionAgreeOnCharacterBoundaries) {
  // é (2), 日 (3), x, the lone 0xE9 (1252 é), a cut-short sequence (two lone bytes), 😀 (4).
  const std::string text = "\xC3\xA9\xE6\x97\xA5x\xE9\xE6\x97\xF0\x9F\x98\x80";
  // The start of each character in the 13 bytes. The sequence cut short at 7 counts as two
  // characters, at 7 and 8, because the byte after it starts a new one.
  const std::vector<std::size_t> boundaries = {0, 2, 5, 6, 7, 8, 9};
  std::vector<std::size_t> forward, backward;
  for (std::size_t at = 0; at < text.size(); at = NextCharacter(text, at))
    forward.push_back(at);
  // Walks from the end and inserts at the front, so the list comes out in ascending order and must
  // equal the one from the forward walk.
  for (std::size_t at = text.size(); at > 0;) {
    at = PreviousCharacter(text, at);
    backward.insert(backward.begin(), at);
  }
  EXPECT_EQ(forward, boundaries);
  EXPECT_EQ(backward, boundaries);
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The last boundary that is not beyond the position. For 4, inside the three-byte character,
    // upper_bound finds 5 and the entry before it is 2.
    std::size_t start = *(std::upper_bound(boundaries.begin(), boundaries.end(), at) - 1);
    EXPECT_EQ(CharacterStart(text, at), start) << at;
  }
  // Positions beyond the text are brought back to its size, and stepping on from either end stays
  // there.
  EXPECT_EQ(CharacterStart(text, 100), text.size());
  EXPECT_EQ(NextCharacter(text, text.size()), text.size());
  EXPECT_EQ(PreviousCharacter(text, 0), 0u);
  // Valid sequences pass through unchanged. The lone 0xE9 becomes C3 A9, and the cut-short pair
  // becomes two characters: E6 turns into C3 A6, and 97, a dash in Windows-1252, into E2 80 94.
  EXPECT_EQ(TextToUtf8(text), "\xC3\xA9\xE6\x97\xA5x\xC3\xA9\xC3\xA6\xE2\x80\x94\xF0\x9F\x98\x80");
  EXPECT_EQ(TextToUtf8("\x80\x81"), "\xE2\x82\xAC\xC2\x81");
}

// Characters whose glyphs are compared, drawn alone in the dialog font.
class NonAsciiText : public testing::Test {
 protected:
  const Font& font = Open("MS Sans Serif", -11);
  std::vector<std::uint32_t> Pixels(std::string_view text) { return Picture(font, text).pixels; }
};

TEST_F(NonAsciiText, Utf8AndWindows1252SpellingsOfALatinNameDrawTheSame) {
  // The bytes of "café" in UTF-8 are one character "é", not the two "Ã©".
  EXPECT_EQ(Pixels("caf\xC3\xA9"), Pixels("caf\xE9"));
  EXPECT_EQ(TextExtent(font, "caf\xC3\xA9").cx, TextExtent(font, "caf\xE9").cx);
  // The right-hand text really contains the two characters that the bytes of "é" would give if
  // each were read alone. Its picture must differ, or the UTF-8 would have been misread.
  EXPECT_NE(Pixels("caf\xC3\xA9"), Pixels("caf\xC3\x83\xC2\xA9"));
  EXPECT_EQ(Pixels("\xE2\x82\xAC"), Pixels("\x80")) << "the euro sign";
}

TEST_F(NonAsciiText, CjkComesFromAFallbackFontAndWhatNoFontHasIsABox) {
  const std::string nichi = "\xE6\x97\xA5", hon = "\xE6\x9C\xAC";
  // U+0001 and a private-use character of plane 16: no font has a glyph for either.
  const std::string control = "\x01", unknown = "\xF4\x8F\xBF\xBD";
  // The control character's picture serves as the sample of the box. The private-use character
  // must give the same one, and the two CJK characters must not.
  std::vector<std::uint32_t> box = Pixels(control);
  EXPECT_GT(InkCount(Picture(font, control)), 0);
  EXPECT_EQ(Pixels(unknown), box);
  for (const std::string& cjk : {nichi, hon}) {
    // Needs an installed font that has these characters, since the picture must be more than the
    // box.
    EXPECT_GT(InkCount(Picture(font, cjk)), 20) << cjk;
    EXPECT_NE(Pixels(cjk), box) << cjk;
    // A full-width glyph, about as wide as the font is high.
    EXPECT_GE(TextExtent(font, cjk).cx, MetricsOf(font).height - MetricsOf(font).internalLeading)
        << cjk;
  }
  EXPECT_NE(Pixels(nichi), Pixels(hon));
  // The sum rule also holds for glyphs taken from a fallback font.
  EXPECT_EQ(TextExtent(font, nichi + hon).cx,
            TextExtent(font, nichi).cx + TextExtent(font, hon).cx);
  // A glyph that is missing never shows as the bytes' Windows-1252 characters.
  EXPECT_NE(Pixels(nichi), Pixels("\xC3\xA6\xE2\x80\x94\xC2\xA5"));
}

}  // namespace
}  // namespace win::internal
