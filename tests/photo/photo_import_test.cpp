// Photos made into BMP pictures: every kind and size of picture people bring gives a BMP the
// saver shows, upright and with its aspect kept, or a clear error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/picture_loading.h"
#include "photo/photo_import.h"
#include "tests/data/scratch_directory.h"
#include "tests/photo/test_photos.h"

namespace vistrel {
namespace {

using photo::Colors;
using testing::BmpInfo;
using testing::BmpPixel;
using testing::PngFile;
using testing::PngKind;
using testing::Quarters;
using testing::ReadBmpInfo;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The view borrows the vector's memory, so the vector must outlive it. The length is passed along,
// so zero bytes inside a picture do not end the text early.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether two colours differ by at most tolerance in each channel.
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  // The shifts 0, 8 and 16 pick blue, green and red in turn. The channels are compared apart
  // because one difference of the whole numbers would let a small step in red outweigh a large one
  // in blue.
  for (int shift : {0, 8, 16}) {
    // The shift binds tighter than the mask, so this is (actual >> shift) & 0xFF. The results go
    // into signed ints so that a - e can be negative before std::abs.
    int a = actual >> shift & 0xFF, e = expected >> shift & 0xFF;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

// The converted picture written into the scratch directory; whether the saver shows it.
PictureVerdict SaverVerdict(const std::vector<std::uint8_t>& bmp) {
  // The directory is a local object that lives until the verdict has been computed, so the file is
  // still there while it is judged.
  testing::ScratchDirectory scratch;
  return JudgePictureFile(scratch.Write("picture.bmp", AsText(bmp)));
}

struct SizeCase {
  std::string name;
  std::vector<std::uint8_t> file;
  // A picture over 200,000 pixels has both sides scaled by the square root of 200,000 / pixels and
  // rounded down. For 6000x4000 the factor is about 0.0913, giving 547.7 and 365.1, hence 547x365
  // with 199,655 pixels. Rounding to the nearest would give 548x365, which is 200,020 and over the
  // limit.
  int width, height;  // of the BMP expected
};

TEST(PhotoImportTest, EveryPictureBecomesABmpTheSaverShowsWithinTheLimit) {
  auto plain = [](int w, int h) { return Quarters(kRed, kGreen, kBlue, kWhite, w, h); };
  const SizeCase cases[] = {
      {"1x1 PNG", PngFile(1, 1, plain(1, 1), PngKind::Rgb), 1, 1},
      {"400x300 PNG, within the limit", PngFile(400, 300, plain(400, 300), PngKind::Rgb), 400, 300},
      {"500x400 PNG, exactly 200,000 pixels", PngFile(500, 400, plain(500, 400), PngKind::Rgb), 500,
       400},
      {"640x480 grey PNG", PngFile(640, 480, plain(640, 480), PngKind::Grey), 516, 387},
      {"640x480 palette PNG", PngFile(640, 480, plain(640, 480), PngKind::Palette), 516, 387},
      {"640x480 PNG with alpha", PngFile(640, 480, plain(640, 480), PngKind::RgbAlpha), 516, 387},
      {"640x480 16-bit PNG", PngFile(640, 480, plain(640, 480), PngKind::Rgb16), 516, 387},
      {"6000x4000 JPEG", testing::JpegFile(6000, 4000, plain(6000, 4000)), 547, 365},
      {"100000x1 PNG, a side too long", PngFile(100000, 1, plain(100000, 1), PngKind::Rgb), 32763,
       1},
      {"3000x2000 BMP", testing::Bmp24File(3000, 2000, plain(3000, 2000)), 547, 365},
      {"800x600 WebP", testing::WebpFile(800, 600, plain(800, 600)), 516, 387},
  };
  for (const SizeCase& c : cases) {
    // Both kinds of output are made from the same file and must have the same size, since the
    // limit counts pixels and not bytes.
    for (Colors colors : {Colors::TrueColor, Colors::Palette256}) {
      SCOPED_TRACE(c.name + (colors == Colors::TrueColor ? ", 24 bits" : ", 256 colours"));
      auto bmp = photo::ConvertToBmp(c.file, colors);
      // ASSERT leaves the test here on an error, because the lines below dereference the result.
      ASSERT_TRUE(bmp) << bmp.error();
      BmpInfo info = ReadBmpInfo(*bmp);
      EXPECT_EQ(info.width, c.width);
      EXPECT_EQ(info.height, c.height);
      EXPECT_LE(std::int64_t{info.width} * info.height, 200000);
      EXPECT_EQ(info.bitCount, colors == Colors::TrueColor ? 24 : 8);
      EXPECT_EQ(info.colorsUsed, 0u) << "a full table: never taken for two or three colours";
      EXPECT_EQ(SaverVerdict(*bmp), PictureVerdict::Shows);
      // The quarters' colours survive scaling and the palette; grey pictures keep green only.
      bool grey = c.name.find("grey") != std::string::npos;
      // Multiplying by 0x010101 copies the green byte into the three channels. The green quarter
      // (0x00FF00) is therefore expected as white, and the red and blue ones, whose green is 0, as
      // black.
      auto expect = [&](std::uint32_t color) {
        return grey ? (color >> 8 & 0xFF) * 0x010101u : color;
      };
      // With a side of one pixel the corners coincide, and Quarters counts pixel 0 of such a side
      // as right or bottom: the 1x1 picture is plain white. Four different corners can be expected
      // only when both sides are longer.
      if (info.width > 1 && info.height > 1) {
        // The corner pixels lie deep inside their quarters, away from the borders where scaling
        // mixes colours. The tolerance of 24 leaves room for JPEG loss and for the palette's
        // choice of colours.
        EXPECT_TRUE(Near(BmpPixel(*bmp, 0, 0), expect(kRed), 24));
        EXPECT_TRUE(Near(BmpPixel(*bmp, info.width - 1, 0), expect(kGreen), 24));
        EXPECT_TRUE(Near(BmpPixel(*bmp, 0, info.height - 1), expect(kBlue), 24));
        EXPECT_TRUE(Near(BmpPixel(*bmp, info.width - 1, info.height - 1), expect(kWhite), 24));
      }
    }
  }
}

TEST(PhotoImportTest, ScalingAveragesThePixelsItMerges) {
  // Columns alternately black and white: each pixel of the smaller picture covers more than one
  // of each, so it is a grey between, never black or white as a picked pixel would be, and the
  // row keeps the picture's mean.
  auto stripes = [](int x, int) { return x % 2 ? kWhite : 0u; };
  // The picture has 400,000 pixels, so the factor is the square root of 1/2: 707.1 and 282.8,
  // rounded down to 707x282.
  auto bmp = photo::ConvertToBmp(PngFile(1000, 400, stripes, PngKind::Rgb), Colors::TrueColor);
  ASSERT_TRUE(bmp) << bmp.error();
  BmpInfo info = ReadBmpInfo(*bmp);
  EXPECT_EQ(info.width, 707);
  EXPECT_EQ(info.height, 282);
  double sum = 0;
  for (int x = 0; x < info.width; ++x) {
    // One channel is enough, since black, white and the greys between have three equal channels.
    // The stripes run from top to bottom, so any row would serve as well as row 100.
    std::uint32_t grey = BmpPixel(*bmp, x, 100) & 0xFF;
    // Each new pixel covers 1000 / 707, about 1.414 columns. At the extreme that is one whole
    // column of one colour and 0.414 of the other, a share of 0.707 or 0.293 white, which is about
    // 180 or 75. The bounds 70 and 185 leave a little room for rounding.
    EXPECT_TRUE(grey >= 70 && grey <= 185) << x << ": " << grey;
    sum += grey;
  }
  // Half the columns are 0 and half are 255, so the mean is 127.5. A scaler that weighted some
  // columns more than others could stay within the bounds above and still fail here.
  EXPECT_NEAR(sum / info.width, 127.5, 2);
}

TEST(PhotoImportTest, AlphaIsLaidOverBlack) {
  auto bmp = photo::ConvertToBmp(PngFile(
                                     4, 4, [](int, int) { return kWhite; }, PngKind::RgbAlpha, 128),
                                 Colors::TrueColor);
  ASSERT_TRUE(bmp) << bmp.error();
  // White at alpha 128 over black gives 255 * 128 / 255 = 128, or 0x80, in each channel. The
  // tolerance of 1 covers rounding.
  EXPECT_TRUE(Near(BmpPixel(*bmp, 1, 1), 0x808080, 1));
}

TEST(PhotoImportTest, TheExifOrientationTurnsThePictureUpright) {
  // The quarters of the stored picture that each orientation shows at the top left, the top
  // right and the bottom left, from what the EXIF orientations mean.
  constexpr std::uint32_t TL = kRed, TR = kGreen, BL = kBlue, BR = kWhite;
  struct Case {
    int orientation;
    std::uint32_t topLeft, topRight, bottomLeft;
  };
  // Orientation 6, for example, asks for a quarter turn clockwise: the stored left side becomes
  // the top, read from the bottom up, so BL comes to the top left, TL to the top right and BR to
  // the bottom left. The first two corners already differ between all eight rows, so no two
  // orientations can be confused.
  const Case cases[] = {
      {1, TL, TR, BL}, {2, TR, TL, BR}, {3, BR, BL, TR}, {4, BL, BR, TL},
      {5, TL, BL, TR}, {6, BL, TL, BR}, {7, BR, TR, BL}, {8, TR, BR, TL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    auto file = testing::JpegFile(64, 32, Quarters(TL, TR, BL, BR, 64, 32), c.orientation);
    auto bmp = photo::ConvertToBmp(file, Colors::TrueColor);
    ASSERT_TRUE(bmp) << bmp.error();
    BmpInfo info = ReadBmpInfo(*bmp);
    // Orientations 5 to 8 swap the axes, so the 64x32 picture comes out as 32x64. The unequal
    // sides make a missing swap show in the size as well as in the colours.
    bool turned = c.orientation >= 5;
    EXPECT_EQ(info.width, turned ? 32 : 64);
    EXPECT_EQ(info.height, turned ? 64 : 32);
    // The samples are taken two pixels in from the corners, and the wide tolerance of 40 allows
    // for JPEG loss. At 2,048 pixels the picture is far below the limit, so scaling plays no part.
    EXPECT_TRUE(Near(BmpPixel(*bmp, 2, 2), c.topLeft, 40));
    EXPECT_TRUE(Near(BmpPixel(*bmp, info.width - 3, 2), c.topRight, 40));
    EXPECT_TRUE(Near(BmpPixel(*bmp, 2, info.height - 3), c.bottomLeft, 40));
  }
}

TEST(PhotoImportTest, APictureOfFewColoursKeepsThemExactlyInItsPalette) {
  auto file =
      PngFile(50, 40, Quarters(0x102030, 0x405060, 0x708090, 0xA0B0C0, 50, 40), PngKind::Rgb);
  // Four colours fit easily into 256 entries and 50x40 needs no scaling, so the comparisons below
  // allow no tolerance at all.
  auto bmp = photo::ConvertToBmp(file, Colors::Palette256);
  ASSERT_TRUE(bmp) << bmp.error();
  EXPECT_EQ(BmpPixel(*bmp, 0, 0), 0x102030u);
  EXPECT_EQ(BmpPixel(*bmp, 49, 0), 0x405060u);
  EXPECT_EQ(BmpPixel(*bmp, 0, 39), 0x708090u);
  EXPECT_EQ(BmpPixel(*bmp, 49, 39), 0xA0B0C0u);
}

TEST(PhotoImportTest, ADamagedFileOrOneThatIsNoPictureGivesAClearError) {
  auto png = PngFile(
      64, 64, [](int x, int y) { return std::uint32_t(x * 4 << 8 | y * 4); }, PngKind::Rgb);
  auto jpeg = testing::JpegFile(64, 64, [](int x, int) { return std::uint32_t(x * 4); });
  // The cut files keep their first bytes, so they are still recognised by format and the error can
  // name it. The text and the empty file have no such beginning and get the general message.
  auto cutPng = std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2);
  auto cutJpeg = std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 100);
  auto text = std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'};
  auto cutBmp = testing::Bmp24File(30, 20, [](int, int) { return kRed; });
  // A row of 30 pixels takes 90 bytes, padded to 92, so 100 bytes less means that more than one
  // whole row is missing while the header still promises 20.
  cutBmp.resize(cutBmp.size() - 100);
  struct Case {
    std::string name;
    std::vector<std::uint8_t> file;
    std::string error;
  };
  const Case cases[] = {
      {"PNG cut in half", cutPng, "a damaged PNG picture"},
      {"JPEG cut after its header", cutJpeg, "a damaged JPEG picture"},
      {"BMP whose pixels end early", cutBmp, "a damaged BMP picture"},
      {"text", text, "not a PNG, JPEG, WebP or BMP picture"},
      {"empty file", {}, "not a PNG, JPEG, WebP or BMP picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bmp = photo::ConvertToBmp(c.file, Colors::TrueColor);
    ASSERT_FALSE(bmp);
    // Just the beginning is compared, which leaves the message free to add details after it.
    EXPECT_TRUE(bmp.error().starts_with(c.error)) << bmp.error();
  }
}

TEST(PhotoImportTest, TheSaverVerdictTellsWhyABmpIsNotShown) {
  testing::ScratchDirectory scratch;
  auto red = [](int, int) { return kRed; };
  auto write = [&](std::string_view name, const std::vector<std::uint8_t>& bytes) {
    return scratch.Write(name, AsText(bytes));
  };
  // 500x400 is exactly 200,000 pixels and still shown; one more column makes 200,400 and is
  // refused. The limit itself is thus allowed.
  EXPECT_EQ(JudgePictureFile(write("fits.bmp", testing::Bmp24File(500, 400, red))),
            PictureVerdict::Shows);
  EXPECT_EQ(JudgePictureFile(write("large.bmp", testing::Bmp24File(501, 400, red))),
            PictureVerdict::TooManyPixels);
  // 40,000 pixels are well under the pixel limit, so the length of the side is the one reason left
  // for refusing this picture.
  EXPECT_EQ(JudgePictureFile(write("long.bmp", testing::Bmp24File(40000, 1, red))),
            PictureVerdict::SideTooLong);
  EXPECT_EQ(JudgePictureFile(write("photo.png", PngFile(4, 4, red, PngKind::Rgb))),
            PictureVerdict::NotBitmap);
  // A 12-byte header of another system.
  auto core = testing::Bmp24File(4, 4, red);
  // Byte 14 follows the 14-byte file header and is the low byte of the info header's size, 40 in
  // the file as made. The three bytes above it are 0, so changing this one makes the size 12.
  core[14] = 12;
  EXPECT_EQ(JudgePictureFile(write("core.bmp", core)), PictureVerdict::KindNotRead);
  EXPECT_EQ(JudgePictureFile(scratch.Path("missing.bmp")), PictureVerdict::CannotOpen);
}

TEST(PhotoImportTest, WritingKeepsAnExistingFileUnlessToldToReplaceIt) {
  testing::ScratchDirectory scratch;
  std::string path = scratch.Write("a.bmp", "old");
  std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  auto kept = photo::WriteFile(path, bytes, photo::Existing::Keep);
  ASSERT_FALSE(kept);
  // The refusal must also leave the old content in place, which the next check reads back.
  EXPECT_NE(kept.error().find("exists already"), std::string::npos) << kept.error();
  EXPECT_EQ(scratch.Read("a.bmp"), "old");
  ASSERT_TRUE(photo::WriteFile(path, bytes, photo::Existing::Replace));
  EXPECT_EQ(scratch.Read("a.bmp"), "new");

  // A free name beside the taken ones, in a folder made for it.
  std::string folder = scratch.Path("pictures");
  // The rounds depend on each other: each leaves its file behind, so the same stem "a" finds one
  // more name taken every time. The numbers start at 2, the plain name counting as the first.
  for (std::string expected : {"/a.bmp", "/a-2.bmp", "/a-3.bmp"}) {
    auto written = photo::WriteBmpUnderFreeName(folder, "a", bytes);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, folder + expected);
  }
}

}  // namespace
}  // namespace vistrel
