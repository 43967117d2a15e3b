// The DIB decoder against pictures that others made: the BMP test suite with its reference
// renderings, and pictures written by real encoders.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/internal/dib_decoder.h"
#include "tests/platform/gdi/bmp_file.h"
#include "tests/platform/gdi/png_picture.h"

namespace {

namespace fs = std::filesystem;
using vistrel_test::PngPicture;
using win::Surface;
using win::internal::DecodeDib;

const fs::path kSuite = VISTREL_CORPUS_DIR "/bmpsuite";
const fs::path kEncoded = VISTREL_CORPUS_DIR "/im";

std::expected<Surface, std::string> DecodeFile(const fs::path& path) {
  auto file = vistrel_test::ReadBmpFile(path);
  if (!file) return std::unexpected(file.error());
  return DecodeDib(file->info, file->bits);
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

enum class Compare {
  kAll,     // every pixel, the reference's alpha ignored
  kOpaque,  // the pixels the reference does not make fully transparent
};

// Pixel for pixel, red, green and blue only.
testing::AssertionResult MatchesReference(const Surface& surface, const char* reference,
                                          Compare compare = Compare::kAll) {
  auto picture = vistrel_test::ReadPng(kSuite / "ref" / reference);
  if (!picture) return testing::AssertionFailure() << picture.error();
  if (picture->width != surface.width || picture->height != surface.height)
    return testing::AssertionFailure()
           << "size " << surface.width << "x" << surface.height << ", reference " << picture->width
           << "x" << picture->height;
  std::size_t differing = 0;
  std::string first;
  for (std::size_t i = 0; i < surface.pixels.size(); ++i) {
    std::uint32_t expected = picture->pixels[i];
    if (compare == Compare::kOpaque && expected >> 24 == 0) continue;
    if (surface.pixels[i] != (expected & 0xFFFFFF) && differing++ == 0)
      first = "at (" + std::to_string(i % surface.width) + ", " +
              std::to_string(i / surface.width) + "): " + std::to_string(surface.pixels[i]) +
              " for " + std::to_string(expected & 0xFFFFFF);
  }
  if (differing > 0)
    return testing::AssertionFailure()
           << differing << " pixels differ from " << reference << ", first " << first;
  return testing::AssertionSuccess();
}

TEST(DibCorpusTest, GoodSuiteFilesDecodeToTheirReferences) {
  // Several files share one reference: the same picture stored another way.
  const std::map<std::string, const char*> references = {
      {"pal1.bmp", "pal1.png"},
      {"pal1bg.bmp", "pal1bg.png"},
      {"pal1wb.bmp", "pal1.png"},
      {"pal4.bmp", "pal4.png"},
      {"pal4gs.bmp", "pal4gs.png"},
      {"pal4rle.bmp", "pal4.png"},
      {"pal8-0.bmp", "pal8.png"},
      {"pal8.bmp", "pal8.png"},
      {"pal8gs.bmp", "pal8gs.png"},
      // The -v reference is stretched to square pixels; -e keeps the stored pixels.
      {"pal8nonsquare.bmp", "pal8nonsquare-e.png"},
      {"pal8os2.bmp", "pal8.png"},
      {"pal8rle.bmp", "pal8.png"},
      {"pal8topdown.bmp", "pal8.png"},
      {"pal8v4.bmp", "pal8.png"},
      {"pal8v5.bmp", "pal8.png"},
      {"pal8w124.bmp", "pal8w124.png"},
      {"pal8w125.bmp", "pal8w125.png"},
      {"pal8w126.bmp", "pal8w126.png"},
      {"rgb16-565.bmp", "rgb16-565.png"},
      {"rgb16-565pal.bmp", "rgb16-565.png"},
      {"rgb16.bmp", "rgb16.png"},
      {"rgb16bfdef.bmp", "rgb16.png"},
      {"rgb24.bmp", "rgb24.png"},
      {"rgb24pal.bmp", "rgb24.png"},
      {"rgb32.bmp", "rgb24.png"},
      {"rgb32bf.bmp", "rgb24.png"},
      {"rgb32bfdef.bmp", "rgb24.png"},
  };
  std::vector<std::string> names = FileNames(kSuite / "g");
  EXPECT_EQ(names.size(), references.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto reference = references.find(name);
    ASSERT_NE(reference, references.end()) << "no reference named for this file";
    auto surface = DecodeFile(kSuite / "g" / name);
    ASSERT_TRUE(surface) << surface.error();
    EXPECT_TRUE(MatchesReference(*surface, reference->second));
  }
}

// What becomes of the questionable and bad files; a reference where the decoded picture is
// known.
struct Outcome {
  bool decodes;
  const char* reference = nullptr;
  Compare compare = Compare::kAll;
};
constexpr Outcome kRefused{false};
constexpr Outcome kDecodes{true};
constexpr Outcome Shows(const char* reference, Compare compare = Compare::kAll) {
  return {true, reference, compare};
}

TEST(DibCorpusTest, QuestionableAndBadSuiteFilesDecodeOrFailCleanly) {
  const std::map<std::string, Outcome> outcomes = {
      {"q/pal1huffmsb.bmp", kRefused},  // OS/2 Huffman coding
      {"q/pal1p1.bmp", Shows("pal1p1.png")},
      {"q/pal2.bmp", kRefused},
      {"q/pal2color.bmp", kRefused},
      // Pixels that deltas and early ends skip stay black: the "-b" references.
      {"q/pal4rlecut.bmp", Shows("pal4rlecut-b.png")},
      {"q/pal4rletrns.bmp", Shows("pal4rletrns-b.png")},
      {"q/pal8offs.bmp", Shows("pal8.png")},
      {"q/pal8os2-hs.bmp", Shows("pal8.png")},
      {"q/pal8os2-sz.bmp", Shows("pal8.png")},
      {"q/pal8os2sp.bmp", Shows("pal8.png")},
      {"q/pal8os2v2-16.bmp", Shows("pal8.png")},
      {"q/pal8os2v2-40sz.bmp", Shows("pal8.png")},
      {"q/pal8os2v2-sz.bmp", Shows("pal8.png")},
      {"q/pal8os2v2.bmp", Shows("pal8.png")},
      {"q/pal8oversizepal.bmp", Shows("pal8.png")},
      {"q/pal8rlecut.bmp", Shows("pal8rlecut-b.png")},
      {"q/pal8rletrns.bmp", Shows("pal8rletrns-b.png")},
      {"q/rgb16-231.bmp", Shows("rgb16-231.png")},
      {"q/rgb16-3103.bmp", Shows("rgb16-3103.png")},
      {"q/rgb16faketrns.bmp", Shows("rgb16.png")},
      {"q/rgb24jpeg.bmp", kRefused},
      {"q/rgb24largepal.bmp", Shows("rgb24.png")},
      {"q/rgb24lprof.bmp", Shows("rgb24.png")},
      {"q/rgb24png.bmp", kRefused},
      {"q/rgb24prof.bmp", Shows("rgb24.png")},
      // Its colours are right only through its embedded colour profile, which is not applied.
      {"q/rgb24prof2.bmp", kDecodes},
      {"q/rgb24rle24.bmp", kRefused},
      // The reference is the 8-bit original; 10- and 11-bit channels rounded to the nearest
      // level come out one level lower in 128 pixels.
      {"q/rgb32-111110.bmp", kDecodes},
      // Its reference has 16-bit channels.
      {"q/rgb32-7187.bmp", kDecodes},
      {"q/rgb32-xbgr.bmp", Shows("rgb24.png")},
      {"q/rgb32fakealpha.bmp", Shows("rgb24.png")},
      {"q/rgb32h52.bmp", Shows("rgb24.png")},
      // Alpha is ignored, so only the pixels the references show can be compared.
      {"q/rgba16-1924.bmp", Shows("rgba16-1924.png", Compare::kOpaque)},
      {"q/rgba16-4444.bmp", Shows("rgba16-4444.png", Compare::kOpaque)},
      {"q/rgba16-5551.bmp", Shows("rgb16.png")},
      {"q/rgba32-1.bmp", Shows("rgba32.png", Compare::kOpaque)},
      {"q/rgba32-1010102.bmp", Shows("rgba32-1010102.png", Compare::kOpaque)},
      {"q/rgba32-2.bmp", Shows("rgba32.png", Compare::kOpaque)},
      {"q/rgba32-61754.bmp", kDecodes},  // its reference has 16-bit channels
      // Its own reference has 16-bit channels; the 8-bit one shows the same colours.
      {"q/rgba32-81284.bmp", Shows("rgba32.png", Compare::kOpaque)},
      {"q/rgba32abf.bmp", kRefused},  // BI_ALPHABITFIELDS
      {"q/rgba32h56.bmp", Shows("rgba32.png", Compare::kOpaque)},
      {"q/rgba64.bmp", kRefused},
      {"b/badbitcount.bmp", kRefused},
      {"b/badbitssize.bmp", Shows("pal1.png")},  // biSizeImage is not used
      {"b/baddens1.bmp", Shows("pal1.png")},
      {"b/baddens2.bmp", Shows("pal1.png")},
      {"b/badfilesize.bmp", Shows("pal1.png")},
      {"b/badheadersize.bmp", kRefused},
      {"b/badpalettesize.bmp", Shows("pal8.png")},  // biClrUsed far above 256
      {"b/badplanes.bmp", kRefused},
      {"b/badrle.bmp", kDecodes},
      {"b/badrle4.bmp", kDecodes},
      {"b/badrle4bis.bmp", kDecodes},
      {"b/badrle4ter.bmp", kDecodes},
      {"b/badrlebis.bmp", kDecodes},
      {"b/badrleter.bmp", kDecodes},
      {"b/badwidth.bmp", kRefused},
      {"b/pal8badindex.bmp", kDecodes},
      {"b/reallybig.bmp", kRefused},
      {"b/rgb16-880.bmp", Shows("rgb16-880.png")},
      {"b/rletopdown.bmp", kRefused},
      {"b/shortfile.bmp", kDecodes},
  };
  std::size_t seen = 0;
  for (const char* folder : {"q", "b"}) {
    for (const std::string& file : FileNames(kSuite / folder)) {
      std::string name = std::string(folder) + "/" + file;
      SCOPED_TRACE(name);
      ++seen;
      auto outcome = outcomes.find(name);
      ASSERT_NE(outcome, outcomes.end()) << "no outcome named for this file";
      auto surface = DecodeFile(kSuite / name);
      ASSERT_EQ(surface.has_value(), outcome->second.decodes)
          << (surface ? "decodes" : surface.error());
      if (!surface) {
        EXPECT_FALSE(surface.error().empty());
      } else if (outcome->second.reference) {
        EXPECT_TRUE(MatchesReference(*surface, outcome->second.reference, outcome->second.compare));
      }
    }
  }
  EXPECT_EQ(seen, outcomes.size());
}

// A file cut off after 211 bytes of 1-bit rows of 16 bytes: 13 whole rows from the bottom and
// 24 pixels of the next, the rest black.
TEST(DibCorpusTest, AShortFileShowsWhatWasRead) {
  auto surface = DecodeFile(kSuite / "b/shortfile.bmp");
  ASSERT_TRUE(surface) << surface.error();
  auto reference = vistrel_test::ReadPng(kSuite / "ref/pal1.png");
  ASSERT_TRUE(reference) << reference.error();
  ASSERT_EQ(surface->pixels.size(), reference->pixels.size());
  for (int y = 0; y < surface->height; ++y) {
    int rowFromBottom = surface->height - 1 - y;
    int shown = rowFromBottom < 13 ? surface->width : rowFromBottom == 13 ? 24 : 0;
    for (int x = 0; x < surface->width; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * surface->width + x;
      std::uint32_t expected = x < shown ? reference->pixels[i] & 0xFFFFFF : 0;
      ASSERT_EQ(surface->pixels[i], expected) << "at (" << x << ", " << y << ")";
    }
  }
}

// Indices beyond the 101-entry colour table give black, the others their entry.
TEST(DibCorpusTest, IndicesBeyondTheTableAreBlack) {
  auto file = vistrel_test::ReadBmpFile(kSuite / "b/pal8badindex.bmp");
  ASSERT_TRUE(file) << file.error();
  auto surface = DecodeDib(file->info, file->bits);
  ASSERT_TRUE(surface) << surface.error();
  const std::size_t kTable = 40;  // the colour table follows the 40-byte header
  std::size_t beyond = 0;
  for (int y = 0; y < surface->height; ++y) {
    for (int x = 0; x < surface->width; ++x) {
      std::uint8_t index = file->bits[static_cast<std::size_t>(surface->height - 1 - y) * 128 + x];
      std::uint32_t expected = 0;
      if (index < 101) {
        const std::uint8_t* entry = file->info.data() + kTable + 4 * index;
        expected = std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
      } else {
        ++beyond;
      }
      ASSERT_EQ(surface->Row(y)[x], expected) << "at (" << x << ", " << y << ")";
    }
  }
  EXPECT_GT(beyond, 0u);
}

// Pictures written by ImageMagick and GIMP. Their RLE encodings run past the row ends (row
// padding written as pixels, rows one pixel too long) and must give exactly the pixels of the
// uncompressed file of the same size.
TEST(DibCorpusTest, EncodedPicturesDecodeAndCompressedOnesMatchTheirUncompressedTwins) {
  std::size_t compressed = 0;
  for (const std::string& name : FileNames(kEncoded)) {
    if (!name.ends_with(".bmp")) continue;
    SCOPED_TRACE(name);
    auto surface = DecodeFile(kEncoded / name);
    ASSERT_TRUE(surface) << surface.error();
    std::string size = name.substr(name.find('_') + 1, name.size() - name.find('_') - 5);
    EXPECT_EQ(std::to_string(surface->width) + "x" + std::to_string(surface->height), size);
    if (!name.starts_with("rle")) continue;
    std::string twin = (name.starts_with("rle8") ? "pal8_" : "pal4_") + size + ".bmp";
    auto uncompressed = DecodeFile(kEncoded / twin);
    ASSERT_TRUE(uncompressed) << twin << ": " << uncompressed.error();
    EXPECT_TRUE(surface->pixels == uncompressed->pixels) << "differs from " << twin;
    ++compressed;
  }
  EXPECT_EQ(compressed, 10u);
}

}  // namespace
