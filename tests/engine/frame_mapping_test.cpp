// The effects' pixel mappings: frame parameters, the worked figures, the extreme frames, and
// the row-at-a-time pass against the pixel-by-pixel one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/pixel_mapping.h"
#include "engine/random.h"
#include "tests/engine/frame_fixture.h"

namespace vistrel::testing {
namespace {

using MappingTest = FrameTest;

constexpr Source kBackground{0, 0, true};

TEST_F(MappingTest, FrameParametersSpreadTheEndsToTenApart) {
  struct Case {
    int width, height, frame;
    double sxScale, syScale;
    int dropRows;
  };
  const Case cases[] = {
      // 100 wide, frame 5: a = 48 and b = 53 are spread to 45 and 56.
      {100, 80, 5, 100.0 / 11, 80.0 / 10, 35},
      {100, 80, 2, 100.0 / 77, 80.0 / 60, 10},
      // Frame 9: a = W - 1, b = 2, but c = H, d = 0.
      {100, 80, 9, 100.0 / -97, -1.0, 80},
      // Fewer than 10 rows: c = 4, d = 5 are spread to -1 and 10.
      {9, 9, 5, 9.0 / 10, 9.0 / 11, -1},
      {1, 1, 2, 1.0 / 10, 1.0 / 11, -5},
      {1, 1, 9, 1.0 / 10, 1.0 / -11, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " frame " +
                 std::to_string(c.frame));
    BuildState& build = DisplayEngine().build;
    build.pictureWidth = static_cast<std::int16_t>(c.width);
    build.pictureHeight = static_cast<std::int16_t>(c.height);
    FrameParameters(c.frame);
    EXPECT_EQ(build.params.cx, c.width / 2);
    EXPECT_EQ(build.params.cy, c.height / 2);
    EXPECT_EQ(build.params.sxScale, c.sxScale);
    EXPECT_EQ(build.params.syScale, c.syScale);
    EXPECT_EQ(build.params.dropRows, c.dropRows);
  }
}

// Frame 5 keeps a band about the centre: 45..56 of 100 columns for Twirl, as worked out from the
// frame's A and B (rows: C and D for Flip). A source far outside a picture over 1143 pixels
// wide or high must not come back inside it: the band is all that is left there too.
struct BandCase {
  const char* name;
  int effect, width, height;
  int first, last;  // the band, in columns for Twirl, in rows for Flip
};

using BandTest = FrameCaseTest<BandCase>;

TEST_P(BandTest, FrameFiveKeepsABandAboutTheCentre) {
  const BandCase& c = GetParam();
  Load({.width = c.width, .height = c.height, .bitCount = 24});
  Enable({c.effect});
  Build();
  for (int col = 1; col <= c.width; ++col) {
    for (int r = 1; r <= c.height; ++r) {
      const int along = c.effect == kTwirl ? col : r;
      const bool inBand = along >= c.first && along <= c.last;
      const Source s = SourceOf(c.effect, 5, col, r);
      ASSERT_EQ(s.background, !inBand) << col << "," << r;
      if (!s.background && c.effect == kTwirl) {
        EXPECT_EQ(s.r, r);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MappingTest, BandTest,
                         ::testing::Values(BandCase{"Twirl100x6", kTwirl, 100, 6, 45, 56},
                                           BandCase{"Twirl1200x2", kTwirl, 1200, 2, 595, 606},
                                           BandCase{"Flip2x1200", kFlip, 2, 1200, 596, 605}),
                         CaseName());

TEST_F(MappingTest, WipeClearsFromTheLeftInSeventhsOfTheWidth) {
  Load({.width = 70, .height = 8, .bitCount = 24});
  Enable({kWipe});
  Build();
  struct Case {
    int frame, clearedUpTo;
  };
  for (const Case& w : {Case{2, 9}, Case{4, 29}, Case{6, 50}, Case{9, 70}}) {
    for (int r = 1; r <= 8; ++r) {
      for (int c = 1; c <= 70; ++c) {
        const Source expected = c <= w.clearedUpTo ? kBackground : Source{c, r};
        ASSERT_EQ(SourceOf(kWipe, w.frame, c, r), expected)
            << "frame " << w.frame << " at " << c << "," << r;
      }
    }
  }
}

TEST_F(MappingTest, DropOutMovesTheRowsDownByAnEighthOfTheHeightPerFrame) {
  Load({.width = 5, .height = 80, .bitCount = 24});
  Enable({kDropOut});
  Build();
  for (int r = 1; r <= 80; ++r) {
    for (int c = 1; c <= 5; ++c) {
      // Row 1 is the bottom row: the top 10 rows become background.
      const Source expected = r > 70 ? kBackground : Source{c, r + 10};
      ASSERT_EQ(SourceOf(kDropOut, 2, c, r), expected) << c << "," << r;
      ASSERT_EQ(SourceOf(kDropOut, 9, c, r), kBackground) << c << "," << r;
    }
  }
}

TEST_F(MappingTest, DropOutOfNineRowsMovesTheHalvesApartInFrameFive) {
  Load({.width = 3, .height = 9, .bitCount = 24});
  Enable({kDropOut});
  Build();
  // dropRows = -1: the lower half moves up a row, the upper half down a row.
  const int sources[] = {0, 1, 2, 3, 6, 7, 8, 9, 0};
  for (int r = 1; r <= 9; ++r) {
    for (int c = 1; c <= 3; ++c) {
      const Source expected = sources[r - 1] == 0 ? kBackground : Source{c, sources[r - 1]};
      EXPECT_EQ(SourceOf(kDropOut, 5, c, r), expected) << c << "," << r;
    }
  }
}

// Whether every pixel of frame 9 shows a source near its mirror place (within two rows or
// columns, as the frame's own centre is W div 2 and H div 2), background only at the edges.
void ExpectTurned(const FrameTurn& test, int k, bool columns, bool rows) {
  const int w = test.Width(), h = test.Height();
  for (int r = 1; r <= h; ++r) {
    for (int c = 1; c <= w; ++c) {
      const Source s = test.SourceOf(k, 9, c, r);
      if (s.background) {
        EXPECT_TRUE((columns && (c == 1 || c == w)) || (rows && (r == 1 || r == h)))
            << c << "," << r;
        continue;
      }
      EXPECT_LE(std::abs(s.c - (columns ? w - c + 1 : c)), columns ? 2 : 0) << c << "," << r;
      EXPECT_LE(std::abs(s.r - (rows ? h - r + 1 : r)), rows ? 2 : 0) << c << "," << r;
    }
  }
}

struct PictureSize {
  int width, height;
};

std::string SizeName(const ::testing::TestParamInfo<PictureSize>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

using TurnOverTest = FrameCaseTest<PictureSize>;

TEST_P(TurnOverTest, FrameNineTurnsThePictureOver) {
  Load({.width = GetParam().width, .height = GetParam().height, .bitCount = 24});
  Enable({kTwirl, kFlip, kInvert});
  Build();
  ExpectTurned(*this, kTwirl, true, false);
  ExpectTurned(*this, kFlip, false, true);
  ExpectTurned(*this, kInvert, true, true);
}

INSTANTIATE_TEST_SUITE_P(MappingTest, TurnOverTest,
                         ::testing::Values(PictureSize{20, 10}, PictureSize{21, 11},
                                           PictureSize{100, 31}),
                         SizeName);

TEST_F(MappingTest, FlipFrameNineOfTenRowsTurnsAboutRowFive) {
  Load({.width = 4, .height = 10, .bitCount = 24});
  Enable({kFlip});
  Build();
  // sy = 10 - y for the rows y, sym = y + 1 for their mirrors; the centre rows are written
  // twice and keep the later copy.
  const int sources[] = {9, 8, 7, 6, 7, 4, 5, 4, 3, 2};
  for (int r = 1; r <= 10; ++r)
    EXPECT_EQ(SourceOf(kFlip, 9, 2, r), (Source{2, sources[r - 1]})) << r;
}

TEST_F(MappingTest, FadeOutDrawsASymmetricShareOfBackgroundPerFrame) {
  Load({.width = 100, .height = 80, .bitCount = 24});
  Enable({kFadeOut});
  Build();
  for (int f = 2; f <= 9; ++f) {
    int kept = 0;
    for (int r = 1; r <= 80; ++r) {
      for (int c = 1; c <= 100; ++c) {
        const Source s = SourceOf(kFadeOut, f, c, r);
        if (!s.background) {
          ++kept;
          ASSERT_EQ(s, (Source{c, r}));
        }
        // One draw decides a pixel and its three mirrors.
        ASSERT_EQ(SourceOf(kFadeOut, f, 101 - c, r).background, s.background);
        ASSERT_EQ(SourceOf(kFadeOut, f, c, 81 - r).background, s.background);
      }
    }
    // f + 1 of 9 draws give background.
    const double share = kept / 8000.0;
    if (f >= 8) {
      EXPECT_EQ(kept, 0) << f;
    } else {
      EXPECT_NEAR(share, (8.0 - f) / 9, 0.04) << f;
    }
  }
}

std::string BitsName(const ::testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + "Bits";
}

using OnePixelTest = FrameCaseTest<int>;

TEST_P(OnePixelTest, OnePixelPicturesKeepOnlyTheWipeUntilFrameNine) {
  Load({.width = 1, .height = 1, .bitCount = GetParam()});
  Enable({kTwirl, kFlip, kInvert, kWipe, kDropOut});
  Build();
  // A single pixel's scaled source falls on column or row 0, and dropRows is -5 or 6.
  for (int f = 2; f <= 9; ++f) {
    for (int k : {kTwirl, kFlip, kInvert, kDropOut})
      EXPECT_EQ(PixelOf(Frame(k, f), 1, 1), Background()) << k << " frame " << f;
    EXPECT_EQ(PixelOf(Frame(kWipe, f), 1, 1), f == 9 ? Background() : PictureValue(1, 1)) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(MappingTest, OnePixelTest, ::testing::Values(4, 8, 24), BitsName);

// The row-at-a-time pass gives exactly the frames of the pass that calls MapPixel for each
// visited pixel, centre lines (written twice) and FadeOut's draws included.
using RowPassCase = std::tuple<int, PictureSize>;  // bits per pixel, size
using RowPassTest = FrameCaseTest<RowPassCase>;

std::string RowPassName(const ::testing::TestParamInfo<RowPassCase>& info) {
  const auto& [bitCount, size] = info.param;
  return std::to_string(size.width) + "x" + std::to_string(size.height) + "x" +
         std::to_string(bitCount);
}

TEST_P(RowPassTest, RowsMapAsThePixelByPixelPassDoes) {
  const auto [bitCount, size] = GetParam();
  Load({.width = size.width, .height = size.height, .bitCount = bitCount});
  Enable({kTwirl, kFlip, kInvert, kFadeOut, kWipe, kDropOut});
  const auto expected = PixelByPixelFrames();
  ASSERT_EQ(expected.size(), 48u);
  ASSERT_TRUE(RowMapping::CoversPicture());
  FixRandomSeed(kSeed);
  Build();
  for (const auto& [key, rows] : expected)
    ASSERT_EQ(Frame(key.first, key.second), rows)
        << "effect " << key.first << " frame " << key.second;
}

INSTANTIATE_TEST_SUITE_P(
    MappingTest, RowPassTest,
    ::testing::Combine(::testing::Values(4, 8, 24),
                       ::testing::Values(PictureSize{1, 1}, PictureSize{2, 1}, PictureSize{1, 2},
                                         PictureSize{2, 2}, PictureSize{3, 3}, PictureSize{4, 5},
                                         PictureSize{5, 4}, PictureSize{7, 9}, PictureSize{9, 9},
                                         PictureSize{13, 7}, PictureSize{16, 10},
                                         PictureSize{17, 11}, PictureSize{33, 21},
                                         PictureSize{70, 12}, PictureSize{12, 70},
                                         PictureSize{100, 80})),
    RowPassName);

}  // namespace
}  // namespace vistrel::testing
