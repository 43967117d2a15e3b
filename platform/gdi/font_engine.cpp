#include "platform/gdi/internal/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

namespace win::internal {

namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;

struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

struct SizeCloser {
  void operator()(FT_Size size) const { FT_Done_Size(size); }
};
using SizePtr = std::unique_ptr<FT_SizeRec_, SizeCloser>;

struct PatternCloser {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternCloser>;

// The FreeType library, shared by every face so that it outlives the last one whichever static
// lets go of its font last.
struct Library {
  LibraryPtr library;
};

// Gives null when FreeType cannot start; OpenFace then opens nothing and callers end up with the
// built-in font.
std::shared_ptr<Library> OpenLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return std::make_shared<Library>(Library{LibraryPtr(library)});
}

// One opened font file, shared by the fonts of every size made from it. Members are destroyed
// in reverse order, so the face goes before the library.
struct Face {
  std::shared_ptr<Library> library;
  FacePtr face;
};

// A run of inked pixels [left, right) on one row, relative to the pen on the baseline (rows above
// the baseline are negative).
struct Span {
  int row = 0;
  int left = 0;
  int right = 0;
};

// A rendered glyph as runs, which keeps large glyphs small and draws a run with one fill, and how
// far it moves the pen.
struct Glyph {
  std::vector<Span> spans;
  int advance = 0;
};

struct FaceStyle {
  int emboldenPixels = 0;          // synthetic bold: how much wider each glyph gets
  std::optional<FT_Matrix> slant;  // synthetic italic
};

// Weights of the lowercase letters and the space for the average character width (OpenType,
// OS/2 table, xAvgCharWidth before version 3), in thousandths.
constexpr std::array<int, 26> kLetterWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                                56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
// The letter weights add up to 834, so with the space the total is 1000.
constexpr int kSpaceWeight = 166;

}  // namespace

// Whether a font looks through fontconfig for the characters its face lacks. The fonts found so
// do not look further: what they lack too draws as a box.
enum class Fallback { Search, None };

class Font {
 public:
  std::string family;
  FontMetrics metrics;
  int em = 0;  // the character height in pixels
  bool underline = false;
  int underlineTop = 0;  // rows below the baseline
  int underlineThickness = 1;

  // A face, or none for the built-in font of boxes.
  std::shared_ptr<Face> face;
  SizePtr size;
  FaceStyle style;
  bool unicode = false;  // the face has a Unicode character map
  int weight = 400;
  bool italic = false;
  Fallback fallback = Fallback::None;

  // The glyph of a character: the face's own, else a fallback face's at the same size, else a box.
  const Glyph& GlyphOf(char32_t character) const;

 private:
  Glyph Render(FT_UInt index) const;
  Glyph Box(char32_t character) const;
  const Font* FallbackFor(char32_t character) const;

  mutable std::unordered_map<char32_t, Glyph> glyphs_;
  mutable std::map<std::pair<std::string, int>, std::shared_ptr<const Font>> fallbacks_;
};

namespace {

// Rounds to nearest with halves away from zero, for a positive denominator: 7 / 2 gives 4 and -7 /
// 2 gives -4. Plain integer division would truncate, so the negative case is computed on the
// positive value and negated. A zero denominator gives 0.
int RoundDiv(long long numerator, long long denominator) {
  if (denominator == 0) return 0;
  long long half = denominator / 2;
  return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                         : -((-numerator + half) / denominator));
}

// Rounds up, and gives 0 for anything not positive: 29664 / 2048 is about 14.5 and gives 15.
int CeilDiv(long long numerator, long long denominator) {
  if (denominator <= 0 || numerator <= 0) return 0;
  return static_cast<int>((numerator + denominator - 1) / denominator);
}

// FreeType positions count 64ths of a pixel; adding 32 first rounds to the nearest pixel, so 608
// (9.5 pixels) gives 10.
int Pixels(FT_Pos pos26_6) {
  return static_cast<int>((pos26_6 + 32) >> 6);
}

// Loads the hinted glyph into the face's slot at the font's size and style.
bool LoadGlyph(const Font& font, FT_UInt index) {
  FT_Face face = font.face->face.get();
  // Another font may have used this face last, so its size has to be replaced before loading.
  if (FT_Activate_Size(font.size.get()) != 0) return false;
  FT_Matrix slant = font.style.slant.value_or(FT_Matrix{});
  // A null matrix resets the face to no transform; without that call an upright font would inherit
  // the slant of the one loaded before it.
  FT_Set_Transform(face, font.style.slant ? &slant : nullptr, nullptr);
  // The target flag selects hinting for one-bit output but does not render, so an outline is still
  // an outline when it is widened below.
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (font.style.emboldenPixels > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Widens the outline sideways only, 64 units to a pixel, and leaves the height alone. The
    // advance grows by the same amount to make room for the extra ink, and SizedFont measures it
    // through this same function, so layout and drawing agree.
    FT_Outline_EmboldenXY(&slot->outline, font.style.emboldenPixels * 64, 0);
    slot->advance.x += font.style.emboldenPixels * 64;
  }
  return true;
}

}  // namespace

const Glyph& Font::GlyphOf(char32_t character) const {
  auto cached = glyphs_.find(character);
  if (cached != glyphs_.end()) return cached->second;
  Glyph glyph;
  // Control characters have no glyph; a font that maps one anyway draws something else there.
  bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
  FT_UInt index = face && unicode && !control ? FT_Get_Char_Index(face->face.get(), character) : 0;
  if (control) {
    glyph = Box(character);
  } else if (index != 0) {
    glyph = Render(index);
  } else if (const Font* other = FallbackFor(character)) {
    glyph = other->GlyphOf(character);
  } else {
    glyph = Box(character);
  }
  return glyphs_.emplace(character, std::move(glyph)).first->second;
}

Glyph Font::Render(FT_UInt index) const {
  Glyph glyph;
  if (!LoadGlyph(*this, index)) return glyph;
  FT_GlyphSlot slot = face->face->glyph;
  glyph.advance = Pixels(slot->advance.x);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    return glyph;
  }
  int width = static_cast<int>(bitmap.width);
  int rows = static_cast<int>(bitmap.rows);
  int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  for (int row = 0; row < rows; ++row) {
    // A negative pitch means the rows are stored bottom-up.
    int stored = bitmap.pitch < 0 ? rows - 1 - row : row;
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(stored) * pitch;
    auto inked = [&](int column) {
      return bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                 ? (source[column >> 3] & (0x80 >> (column & 7))) != 0
                 : source[column] >= 128;
    };
    for (int column = 0; column < width;) {
      if (!inked(column)) {
        ++column;
        continue;
      }
      int start = column;
      while (column < width && inked(column))
        ++column;
      glyph.spans.push_back(
          {row - slot->bitmap_top, slot->bitmap_left + start, slot->bitmap_left + column});
    }
  }
  return glyph;
}

// A character that no font has is the outline of a box half an em wide, a space nothing; the
// built-in font draws every character so.
Glyph Font::Box(char32_t character) const {
  Glyph glyph;
  glyph.advance = std::max(3, em / 2);
  if (character == 0x20 || character == 0xA0) return glyph;
  int left = 1;
  int right = std::max(2, glyph.advance - 1);
  int top = -std::max(1, metrics.ascent - metrics.internalLeading);
  for (int row = top; row < 0; ++row) {
    if (row == top || row == -1 || right - left <= 2) {
      glyph.spans.push_back({row, left, right});
    } else {
      glyph.spans.push_back({row, left, left + 1});
      glyph.spans.push_back({row, right - 1, right});
    }
  }
  return glyph;
}

namespace {

// Keeps the sign, which SizedFont reads: positive is the height of the whole cell, negative the
// height of the em. OpenFont uses the result in its cache key, so heights 0 and 16 share one font.
int ClampedHeight(int height) {
  if (height == 0) return 16;
  return std::clamp(height, -kMaxFontHeight, kMaxFontHeight);
}

// The average and widest advances, over the characters of code page 1252 as Windows gives them.
void FinishMetrics(Font& font, const std::array<int, 256>& advances) {
  long long weighted = static_cast<long long>(kSpaceWeight) * advances[' '];
  int weights = kSpaceWeight;
  for (int letter = 0; letter < 26; ++letter) {
    weighted += static_cast<long long>(kLetterWeights[letter]) * advances['a' + letter];
    weights += kLetterWeights[letter];
  }
  font.metrics.avgCharWidth = RoundDiv(weighted, weights);
  font.metrics.maxCharWidth = *std::max_element(advances.begin(), advances.end());
}

std::shared_ptr<const Font> BuiltInFont(const FontRequest& request) {
  auto font = std::make_shared<Font>();
  int height = ClampedHeight(request.height);
  int em = height < 0 ? -height : height;
  font->metrics.height = em;
  font->metrics.ascent = std::max(1, RoundDiv(em * 4LL, 5));
  font->metrics.descent = em - font->metrics.ascent;
  font->em = em;
  font->underline = request.underline;
  font->underlineTop = font->metrics.descent > 1 ? 1 : 0;
  std::array<int, 256> advances{};
  advances.fill(std::max(3, em / 2));
  FinishMetrics(*font, advances);
  return font;
}

// The vertical extent Windows gives a TrueType face: the OS/2 table's ascent and descent, or the
// horizontal header's when there is no OS/2 table.
std::pair<long long, long long> CellOf(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    return {os2->usWinAscent, os2->usWinDescent};
  }
  if (face->ascender - face->descender > 0) return {face->ascender, -face->descender};
  return {face->units_per_EM * 4LL / 5, face->units_per_EM / 5LL};
}

std::shared_ptr<const Font> SizedFont(std::shared_ptr<Face> face, std::string family,
                                      FaceStyle style, const FontRequest& request,
                                      Fallback fallback) {
  FT_Face ft = face->face.get();
  if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;
  FT_Size size = nullptr;
  if (FT_New_Size(ft, &size) != 0) return nullptr;
  auto font = std::make_shared<Font>();
  font->size.reset(size);

  long long upem = ft->units_per_EM;
  auto [cellAscent, cellDescent] = CellOf(ft);
  long long cell = cellAscent + cellDescent;
  int height = ClampedHeight(request.height);
  int em;
  FontMetrics& metrics = font->metrics;
  if (height > 0) {
    em = std::clamp(RoundDiv(height * upem, cell), 1, kMaxFontHeight);
    metrics.ascent = RoundDiv(height * cellAscent, cell);
    metrics.descent = height - metrics.ascent;
  } else {
    em = -height;
    metrics.ascent = CeilDiv(em * cellAscent, upem);
    metrics.descent = CeilDiv(em * cellDescent, upem);
  }
  metrics.height = metrics.ascent + metrics.descent;
  metrics.internalLeading = std::max(0, metrics.height - em);
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  if (hhea != nullptr) {
    long long gap = hhea->Line_Gap - (cell - (hhea->Ascender - hhea->Descender));
    metrics.externalLeading = std::max(0, RoundDiv(gap * em, upem));
  }

  if (FT_Activate_Size(size) != 0 || FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em)) != 0) {
    return nullptr;
  }
  if (style.emboldenPixels > 0) style.emboldenPixels = std::max(1, RoundDiv(em, 24));
  font->family = std::move(family);
  font->em = em;
  font->style = style;
  font->face = std::move(face);
  font->weight = request.weight;
  font->italic = request.italic;
  font->fallback = fallback;
  font->unicode = FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0;
  // The metrics are the face's own: a character it lacks counts with its missing-glyph advance.
  std::array<int, 256> advances{};
  for (int byte = 0; byte < 256; ++byte) {
    std::optional<char32_t> character = CodePage1252ToUnicode(static_cast<std::uint8_t>(byte));
    FT_UInt index = font->unicode && character ? FT_Get_Char_Index(ft, *character) : 0;
    advances[byte] = LoadGlyph(*font, index) ? Pixels(ft->glyph->advance.x) : 0;
  }
  FinishMetrics(*font, advances);

  font->underline = request.underline;
  if (request.underline) {
    // FreeType gives the centre of the underline stroke, in font units above the baseline.
    font->underlineThickness =
        std::max(1, RoundDiv(static_cast<long long>(ft->underline_thickness) * em, upem));
    int centre = RoundDiv(-static_cast<long long>(ft->underline_position) * em, upem);
    font->underlineTop = std::max(1, centre - font->underlineThickness / 2);
    if (font->underlineTop + font->underlineThickness > metrics.descent) {
      font->underlineTop = std::max(0, metrics.descent - font->underlineThickness);
    }
  }
  return font;
}

// Fontconfig's configuration, loaded once and freed at exit so that leak checkers stay quiet.
struct FontconfigSession {
  // Not copyable, so that FcFini runs once for the one FcInit.
  FontconfigSession() = default;
  FontconfigSession(const FontconfigSession&) = delete;
  FontconfigSession& operator=(const FontconfigSession&) = delete;
  ~FontconfigSession() {
    if (ready) FcFini();
  }
  bool ready = FcInit() == FcTrue;
};

// What fontconfig found for a family name, or for a character.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
  FaceStyle style;
};

struct Engine {
  std::shared_ptr<Library> library = OpenLibrary();
  FontconfigSession fontconfig;
  std::map<std::pair<std::string, int>, std::weak_ptr<Face>> faces;
  std::map<std::tuple<std::string, int, int, bool, bool>, std::shared_ptr<const Font>> fonts;
  // The fallback for a character of a family at a weight and slant; nothing when no font has it.
  std::map<std::tuple<std::string, int, bool, char32_t>, std::optional<FontFile>> fallbacks;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// The index picks a face within a file that holds several. An expired entry is replaced by a newly
// opened face, and a failed open leaves the entry empty, so the next call tries again.
std::shared_ptr<Face> OpenFace(const std::string& file, int index) {
  Engine& engine = TheEngine();
  if (!engine.library) return nullptr;
  std::weak_ptr<Face>& cached = engine.faces[{file, index}];
  if (std::shared_ptr<Face> face = cached.lock()) return face;
  FT_Face face = nullptr;
  if (FT_New_Face(engine.library->library.get(), file.c_str(), index, &face) != 0) return nullptr;
  auto opened = std::make_shared<Face>(Face{engine.library, FacePtr(face)});
  cached = opened;
  return opened;
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A pattern asking for a scalable font of a family at a weight and slant, with fontconfig's
// configuration and defaults applied.
PatternPtr FamilyPattern(const std::string& family, int weight, bool italic) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern) != FcTrue) return nullptr;
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// The file, family and synthetic style of a font that fontconfig prepared for rendering.
std::optional<FontFile> FileOf(FcPattern* match) {
  FontFile file;
  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &text) != FcResultMatch) return std::nullopt;
  file.path = reinterpret_cast<const char*>(text);
  FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
  if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch) {
    file.family = reinterpret_cast<const char*>(text);
  }
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) {
    file.style.emboldenPixels = 1;
  }
  FcMatrix* matrix = nullptr;
  if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch) {
    auto fixed = [](double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); };
    file.style.slant =
        FT_Matrix{fixed(matrix->xx), fixed(matrix->xy), fixed(matrix->yx), fixed(matrix->yy)};
  }
  return file;
}

// The file of a family at a weight and slant. With requireFamily, only a font of that family
// counts, not the default fontconfig puts in for a name it does not know.
std::optional<FontFile> MatchFamily(const std::string& family, int weight, bool italic,
                                    bool requireFamily) {
  PatternPtr pattern = FamilyPattern(family, weight, italic);
  if (!pattern) return std::nullopt;
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  std::optional<FontFile> file = FileOf(match.get());
  if (!file) return std::nullopt;
  std::string wanted = Lowercase(family);
  FcChar8* text = nullptr;
  for (int n = 0; FcPatternGetString(match.get(), FC_FAMILY, n, &text) == FcResultMatch; ++n) {
    std::string name = reinterpret_cast<const char*>(text);
    if (Lowercase(name) == wanted) {
      file->family = name;
      requireFamily = false;
    }
  }
  if (requireFamily) return std::nullopt;
  return file;
}

struct FontSetCloser {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The font nearest to a family, weight and slant that has the character, in fontconfig's order
// of preference; nothing when no installed font has it.
std::optional<FontFile> MatchCharacter(const std::string& family, int weight, bool italic,
                                       char32_t character) {
  PatternPtr pattern = FamilyPattern(family, weight, italic);
  if (!pattern) return std::nullopt;
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetCloser> sorted(
      FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
  if (!sorted) return std::nullopt;
  for (int n = 0; n < sorted->nfont; ++n) {
    FcCharSet* charset = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetCharSet(sorted->fonts[n], FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, character) ||
        FcPatternGetBool(sorted->fonts[n], FC_SCALABLE, 0, &scalable) != FcResultMatch ||
        !scalable) {
      continue;
    }
    PatternPtr prepared(FcFontRenderPrepare(nullptr, pattern.get(), sorted->fonts[n]));
    if (prepared) return FileOf(prepared.get());
  }
  return std::nullopt;
}

// The families to try for a face name, best first.
std::vector<std::string> CandidatesFor(const std::string& lowerFace) {
  static const std::map<std::string, std::string_view> kStandIns = {
      {"", "sans"},
      {"ms sans serif", "sans"},
      {"helv", "sans"},
      {"arial", "sans"},
      {"helvetica", "sans"},
      {"system", "sans"},
      {"sans", "sans"},
      {"sans serif", "sans"},
      {"sans-serif", "sans"},
      {"courier", "mono"},
      {"courier new", "mono"},
      {"fixedsys", "mono"},
      {"terminal", "mono"},
      {"monospace", "mono"},
      {"mono", "mono"},
      {"times new roman", "serif"},
      {"tms rmn", "serif"},
      {"serif", "serif"},
  };
  std::vector<std::string> candidates;
  auto standIn = kStandIns.find(lowerFace);
  if (standIn == kStandIns.end()) {
    candidates.push_back(lowerFace);
  } else if (standIn->second == "mono") {
    candidates = {"Liberation Mono", "DejaVu Sans Mono"};
  } else if (standIn->second == "serif") {
    candidates = {"Liberation Serif", "DejaVu Serif"};
  }
  // Sans names have no branch of their own above because this tail is added to every list.
  candidates.insert(candidates.end(), {"Liberation Sans", "DejaVu Sans"});
  return candidates;
}

std::shared_ptr<const Font> Resolve(const FontRequest& request, const std::string& lowerFace,
                                    int weight) {
  if (!TheEngine().fontconfig.ready) return nullptr;
  std::vector<std::string> candidates = CandidatesFor(lowerFace);
  for (std::size_t n = 0; n <= candidates.size(); ++n) {
    // After the named candidates, whatever fontconfig offers for a sans-serif face will do.
    bool last = n == candidates.size();
    std::optional<FontFile> file =
        MatchFamily(last ? "sans-serif" : candidates[n], weight, request.italic, !last);
    if (!file) continue;
    std::shared_ptr<Face> face = OpenFace(file->path, file->index);
    if (!face) continue;
    if (auto font =
            SizedFont(std::move(face), file->family, file->style, request, Fallback::Search)) {
      return font;
    }
  }
  return nullptr;
}

}  // namespace

const Font* Font::FallbackFor(char32_t character) const {
  if (fallback != Fallback::Search || !TheEngine().fontconfig.ready) return nullptr;
  auto [entry, added] = TheEngine().fallbacks.try_emplace({family, weight, italic, character});
  if (added) entry->second = MatchCharacter(family, weight, italic, character);
  const std::optional<FontFile>& file = entry->second;
  if (!file) return nullptr;
  std::shared_ptr<const Font>& sized = fallbacks_[{file->path, file->index}];
  if (!sized) {
    std::shared_ptr<Face> other = OpenFace(file->path, file->index);
    if (!other) return nullptr;
    // The same character height, and the synthetic bold or slant this font has.
    FontRequest request{.face = family, .height = -em, .weight = weight, .italic = italic};
    FaceStyle otherStyle = file->style;
    if (style.emboldenPixels > 0) otherStyle.emboldenPixels = 1;
    if (style.slant && !otherStyle.slant) otherStyle.slant = style.slant;
    sized = SizedFont(std::move(other), file->family, otherStyle, request, Fallback::None);
  }
  return sized.get();
}

std::shared_ptr<const Font> OpenFont(const FontRequest& request) {
  std::string lowerFace = Lowercase(request.face);
  int weight = request.weight <= 0 ? 400 : std::min(request.weight, 1000);
  // The Windows system font is bold.
  if (lowerFace == "system") weight = std::max(weight, 700);
  // Built from the adjusted values, so requests that differ only in letter case, or in weight 0
  // against 400, share one font. Underline is part of the key because it is stored in the Font.
  auto key = std::tuple(lowerFace, ClampedHeight(request.height), weight, request.italic,
                        request.underline);
  // A reference into a std::map stays valid while other entries are added, so it can be filled in
  // after the lookup.
  std::shared_ptr<const Font>& cached = TheEngine().fonts[key];
  if (!cached) {
    cached = Resolve(request, lowerFace, weight);
    // The fallback is cached too, so a request that found nothing is not searched for again.
    if (!cached) cached = BuiltInFont(request);
  }
  return cached;
}

std::shared_ptr<const Font> OpenFontFile(const std::filesystem::path& file,
                                         const FontRequest& request) {
  if (std::shared_ptr<Face> face = OpenFace(file.string(), 0)) {
    std::string family = face->face->family_name ? face->face->family_name : "";
    if (auto font =
            SizedFont(std::move(face), std::move(family), FaceStyle{}, request, Fallback::None)) {
      return font;
    }
  }
  return BuiltInFont(request);
}

FontMetrics MetricsOf(const Font& font) {
  return font.metrics;
}

// The view points into the font and must not outlive it.
std::string_view FamilyOf(const Font& font) {
  return font.family;
}

SIZE TextExtent(const Font& font, std::string_view text) {
  long long width = 0;
  for (std::size_t at = 0; at < text.size();) {
    TextCharacter c = DecodeCharacter(text.substr(at));
    width += font.GlyphOf(c.code).advance;
    at += c.length;
  }
  return {static_cast<LONG>(std::min<long long>(width, INT32_MAX)), font.metrics.height};
}

SIZE DialogBaseUnits(const Font& font) {
  SIZE alphabet = TextExtent(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Averages the 52 letters with rounding: a width of 390 gives 15 per pair, then (15 + 1) / 2 =
  // 8.
  return {(alphabet.cx / 26 + 1) / 2, font.metrics.height};
}

void DrawGlyphs(Surface& surface, const RECT& clip, int x, int y, std::string_view text,
                std::uint32_t color, const Font& font) {
  RECT area{std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0),
            std::min<LONG>(clip.right, surface.width), std::min<LONG>(clip.bottom, surface.height)};
  if (area.right <= area.left || area.bottom <= area.top) return;
  RECT drawn{area.right, area.bottom, area.left, area.top};
  auto fill = [&](long long row, long long left, long long right) {
    if (row < area.top || row >= area.bottom) return;
    left = std::max<long long>(left, area.left);
    right = std::min<long long>(right, area.right);
    if (left >= right) return;
    std::uint32_t* pixels = surface.Row(static_cast<int>(row));
    std::fill(pixels + left, pixels + right, color);
    drawn.left = std::min<LONG>(drawn.left, static_cast<LONG>(left));
    drawn.top = std::min<LONG>(drawn.top, static_cast<LONG>(row));
    drawn.right = std::max<LONG>(drawn.right, static_cast<LONG>(right));
    drawn.bottom = std::max<LONG>(drawn.bottom, static_cast<LONG>(row + 1));
  };

  long long baseline = static_cast<long long>(y) + font.metrics.ascent;
  long long pen = x;
  // No glyph reaches further left of its pen than this, not even a slanted one from a fallback.
  long long reach = std::max(font.metrics.maxCharWidth, 2 * font.em);
  for (std::size_t at = 0; at < text.size();) {
    TextCharacter c = DecodeCharacter(text.substr(at));
    at += c.length;
    // Glyphs that start right of the clip cannot be seen; the advances are never negative.
    if (pen - reach >= area.right) break;
    const Glyph& glyph = font.GlyphOf(c.code);
    for (const Span& span : glyph.spans) {
      fill(baseline + span.row, pen + span.left, pen + span.right);
    }
    pen += glyph.advance;
  }
  if (font.underline) {
    long long right = x + static_cast<long long>(TextExtent(font, text).cx);
    for (int row = 0; row < font.underlineThickness; ++row) {
      fill(baseline + font.underlineTop + row, x, right);
    }
  }
  if (drawn.left < drawn.right) surface.MarkDirty(drawn);
}

// Negative, so that the size is taken as the em height, at 96 pixels to the inch: 8 points give
// -11.
int PointsToHeight(int points) {
  return -RoundDiv(static_cast<long long>(points) * 96, 72);
}

std::optional<char32_t> CodePage1252ToUnicode(std::uint8_t byte) {
  // The bytes 0x80 to 0x9F; zero marks the ones the code page leaves undefined.
  static constexpr std::array<char32_t, 32> kHigh = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Outside 0x80 to 0x9F the byte equals its Unicode code point; inside it the table decides, so
  // 0x80 gives U+20AC and 0x81 gives nothing.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  if (kHigh[byte - 0x80] == 0) return std::nullopt;
  return kHigh[byte - 0x80];
}

}  // namespace win::internal
