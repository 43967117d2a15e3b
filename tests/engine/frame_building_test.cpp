// The frame builder: passes, working copies, the 16-frame cycles, the first sequence, and the
// pictures it cannot build as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "data/image_entry.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "tests/engine/frame_fixture.h"

namespace vistrel::testing {
namespace {

using BuildingTest = FrameTest;

std::size_t Live(win::HandleKind kind) {
  return win::HandleTable::Get().LiveCount(kind);
}

// The sum over the live blocks, from which a test works out a memory limit that leaves room for
// just so much more.
std::size_t LiveGlobalBytes() {
  std::size_t bytes = 0;
  win::HandleTable::Get().ForEach(win::HandleKind::GlobalMemory, [&](std::uint32_t raw, auto*) {
    bytes += win::GlobalSize(win::HGLOBAL{raw});
  });
  return bytes;
}

bool Alive(win::HBITMAP bitmap) {
  win::HandleKind kind;
  // Only the success of the lookup counts; the kind it writes is not used.
  return win::HandleTable::Get().KindOf(bitmap.raw, &kind);
}

// Every frame of every effect is the picture's own bitmap.
void ExpectPlainPicture() {
  const FrameTables& frames = DisplayEngine().frames;
  const win::HBITMAP picture = frames.effectFrames[1][1];
  // Without this check, tables full of empty handles would compare equal and pass.
  ASSERT_TRUE(picture);
  for (int k = 1; k <= kEffectCount; ++k) {
    for (int i = 1; i <= kCycleFrames; ++i)
      EXPECT_EQ(frames.effectFrames[k][i], picture) << k << "," << i;
  }
}

// One build serves all enabled effects together: it is begun with Twirl, which is not enabled
// here, and still yields the frames of Flip and Wipe.
TEST_F(BuildingTest, EachStepBuildsOneFrameAndTheCycleComesBack) {
  Load({.width = 13, .height = 7, .bitCount = 8});
  Enable({kFlip, kWipe});
  const std::size_t blocks = Live(win::HandleKind::GlobalMemory);
  BeginEffect(kTwirl);
  BuildState& build = DisplayEngine().build;
  const FrameTables& frames = DisplayEngine().frames;
  // Frame 1 is the picture's own bitmap, so eight steps make frames 2 to 9. The checks before Step
  // see the frame about to be built, those after it the finished one.
  for (int f = 2; f <= 9; ++f) {
    EXPECT_EQ(build.frameBeingBuilt, f);
    EXPECT_EQ(build.effectBeingBuilt, kTwirl);
    EXPECT_FALSE(build.framesReady);
    Step();
    EXPECT_TRUE(frames.effectFrames[kFlip][f]);
    EXPECT_EQ(build.pixelX, 1);
  }
  EXPECT_EQ(build.effectBeingBuilt, 0);
  EXPECT_TRUE(build.framesReady);
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks) << "working copies released";
  for (int k : {kFlip, kWipe}) {
    // Compares handles, not pixels: each of the frames 1 to 9 must be a bitmap of its own.
    std::set<std::uint32_t> distinct;
    for (int f = 1; f <= 9; ++f)
      distinct.insert(frames.effectFrames[k][f].raw);
    EXPECT_EQ(distinct.size(), 9u);
    // Frames 10 to 16 reuse the bitmaps of 8 down to 2: j = 1 pairs 10 with 8, j = 7 pairs 16 with
    // 2. The cycle thus runs back without further building.
    for (int j = 1; j <= 7; ++j)
      EXPECT_EQ(frames.effectFrames[k][9 + j], frames.effectFrames[k][9 - j]);
  }
  // 13 pixels of 8 bits fill 16 bytes a row, so a frame holds 16 * 7 = 112 bytes.
  EXPECT_EQ(Frame(kFlip, 2).size(), static_cast<std::size_t>(Stride() * 7));
  EXPECT_TRUE(Frame(kTwirl, 2).empty());
}

TEST_F(BuildingTest, OnlyEnabledEffectsGetWorkingCopies) {
  Load({.width = 20, .height = 9, .bitCount = 24});
  Enable({kWipe});
  const std::size_t blocks = Live(win::HandleKind::GlobalMemory);
  const std::size_t bitmaps = Live(win::HandleKind::Bitmap);
  BeginEffect(kTwirl);
  const BuildState& build = DisplayEngine().build;
  // BeginEffect allocates all copies it needs before the first step, so they can be counted here.
  for (int k = 1; k <= kEffectCount; ++k)
    EXPECT_EQ(static_cast<bool>(build.workingBlock[k]), k == kWipe) << k;
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks + 1);
  // A working copy is as large as the whole block of the picture, header and palette included.
  EXPECT_EQ(win::GlobalSize(build.workingBlock[kWipe]),
            win::GlobalSize(DisplayEngine().picture.dibBlock));
  for (int i = 0; i < 8; ++i)
    Step();

  const FrameTables& frames = DisplayEngine().frames;
  const win::HBITMAP picture = frames.effectFrames[1][1];
  for (int k = 1; k <= kEffectCount; ++k) {
    if (k == kWipe) continue;
    for (int i = 1; i <= kCycleFrames; ++i)
      EXPECT_EQ(frames.effectFrames[k][i], picture) << k << "," << i;
  }
  // The picture's bitmap made again, and eight frames of Wipe.
  EXPECT_EQ(Live(win::HandleKind::Bitmap), bitmaps + 8);
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks);
}

struct FirstSequenceCase {
  const char* name;
  std::vector<int> effects;
  int first;
};

using FirstSequenceTest = FrameCaseTest<FirstSequenceCase>;

// Build begins with Twirl in every case, yet the sequence shown afterwards is that of the enabled
// effect with the lowest number: Invert and Wipe give Invert.
TEST_P(FirstSequenceTest, IsTheFirstEnabledEffect) {
  const FirstSequenceCase& c = GetParam();
  Load({.width = 16, .height = 10, .bitCount = 4});
  CurrentEntryRecord& entry = CurrentEntry();
  // Indexed by effect number, which starts at 1, so slot 0 stays empty. The order must match the
  // numbers of the effect constants.
  bool* flags[] = {nullptr,        &entry.twirl, &entry.flip,   &entry.invert,
                   &entry.fadeOut, &entry.wipe,  &entry.dropOut};
  for (int k = 1; k <= kEffectCount; ++k)
    *flags[k] = std::count(c.effects.begin(), c.effects.end(), k) > 0;
  DisplayEngine().noEffects = false;
  // The number of steps does not grow with the number of effects, as each step makes one frame for
  // all of them.
  EXPECT_EQ(Build(), 8);
  const DisplayEngineState& engine = DisplayEngine();
  EXPECT_TRUE(engine.build.framesReady);
  EXPECT_EQ(engine.build.pendingEffect, 0);
  EXPECT_EQ(engine.frames.currentFrames, engine.frames.effectFrames[c.first]);
  EXPECT_EQ(engine.animation.framesPerCycle, kCycleFrames);
  EXPECT_FALSE(engine.animation.holding);
}

INSTANTIATE_TEST_SUITE_P(
    BuildingTest, FirstSequenceTest,
    ::testing::Values(
        FirstSequenceCase{"InvertWipe", {kInvert, kWipe}, kInvert},
        FirstSequenceCase{"DropOut", {kDropOut}, kDropOut},
        FirstSequenceCase{"FlipFadeOut", {kFlip, kFadeOut}, kFlip},
        FirstSequenceCase{"FadeOutWipeDropOut", {kFadeOut, kWipe, kDropOut}, kFadeOut},
        FirstSequenceCase{"All", {kTwirl, kFlip, kInvert, kFadeOut, kWipe, kDropOut}, kTwirl}),
    CaseName());

// The steps still run with nothing to draw, and no working copy is made for them.
TEST_F(BuildingTest, WithoutEffectsTheEightPassesRunAndFramesReadyEndsCleared) {
  Load({.width = 30, .height = 20, .bitCount = 8});
  Enable({});
  const std::size_t blocks = Live(win::HandleKind::GlobalMemory);
  BeginEffect(kTwirl);
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks);
  int steps = 0;
  // The bound of 20 turns a build that does not end into a failed check instead of a hanging test.
  while (DisplayEngine().build.effectBeingBuilt != 0 && steps < 20) {
    Step();
    ++steps;
  }
  EXPECT_EQ(steps, 8);
  EXPECT_FALSE(DisplayEngine().build.framesReady);
  EXPECT_TRUE(frames_.empty());
  ExpectPlainPicture();
  // ShowStart ran: the picture starts moving right from the centre.
  EXPECT_EQ(DisplayEngine().animation.velocityX, 1);
}

// Build has already made the frames of both effects, so beginning DropOut creates no bitmap and
// starts no building.
TEST_F(BuildingTest, AnEffectAlreadyBuiltOnlySwapsTheSequence) {
  Load({.width = 12, .height = 12, .bitCount = 8});
  Enable({kTwirl, kDropOut});
  Build();
  const std::size_t bitmaps = Live(win::HandleKind::Bitmap);
  // Set by hand so that the check below shows BeginEffect clearing it.
  DisplayEngine().build.pendingEffect = kDropOut;
  BeginEffect(kDropOut);
  const DisplayEngineState& engine = DisplayEngine();
  EXPECT_EQ(engine.frames.currentFrames, engine.frames.effectFrames[kDropOut]);
  EXPECT_EQ(engine.build.pendingEffect, 0);
  EXPECT_EQ(engine.build.effectBeingBuilt, 0);
  EXPECT_EQ(Live(win::HandleKind::Bitmap), bitmaps);
}

struct UnbuiltCase {
  const char* name;
  bool missing;  // else too large
};

using UnbuiltPictureTest = FrameCaseTest<UnbuiltCase>;

// The request stays pending rather than being dropped, and neither a build nor a working copy
// comes of it.
TEST_P(UnbuiltPictureTest, AMissingOrTooLargePictureIsNeverBuilt) {
  const bool missing = GetParam().missing;
  Load({.width = 12, .height = 12, .bitCount = 8});
  Enable({kTwirl});
  DisplayEngine().pictureMissing = missing;
  DisplayEngine().pictureTooLarge = !missing;
  DisplayEngine().build.pendingEffect = kTwirl;
  BeginEffect(kTwirl);
  EXPECT_EQ(DisplayEngine().build.pendingEffect, kTwirl);
  EXPECT_EQ(DisplayEngine().build.effectBeingBuilt, 0);
  EXPECT_FALSE(DisplayEngine().build.workingBlock[kTwirl]);
}

INSTANTIATE_TEST_SUITE_P(BuildingTest, UnbuiltPictureTest,
                         ::testing::Values(UnbuiltCase{"Missing", true},
                                           UnbuiltCase{"TooLarge", false}),
                         CaseName());

TEST_F(BuildingTest, PreparingRemakesThePicturesBitmap) {
  Load({.width = 12, .height = 12, .bitCount = 8});
  Enable({kTwirl});
  // Kept before the build begins, because the table slot is overwritten with the new bitmap.
  const win::HBITMAP loaded = DisplayEngine().frames.effectFrames[1][1];
  BeginEffect(kTwirl);
  const FrameTables& frames = DisplayEngine().frames;
  // The old handle must be gone and the new one must stand in every place that showed it: frame 1
  // of each effect and of the current sequence. A place left out would hold a deleted bitmap.
  EXPECT_FALSE(Alive(loaded));
  ASSERT_TRUE(Alive(frames.effectFrames[1][1]));
  for (int k = 1; k <= kEffectCount; ++k)
    EXPECT_EQ(frames.effectFrames[k][1], frames.effectFrames[1][1]);
  EXPECT_EQ(frames.currentFrames[1], frames.effectFrames[1][1]);
  const BuildState& build = DisplayEngine().build;
  EXPECT_EQ(build.pictureWidth, 12);
  // Twelve pixels of one byte are already a multiple of four, so no padding is added.
  EXPECT_EQ(build.stride, 12);
  EXPECT_EQ(build.pixelFactor, 1);
}

struct StrideCase {
  int width, bitCount, stride, pixelFactor;
};

// StrideCase has no name member, which CaseName needs, so the name is put together from the
// numbers, as in "13Wide4Bits". Names within a suite must differ, so two cases may not share both
// width and depth.
std::string StrideCaseName(const ::testing::TestParamInfo<StrideCase>& info) {
  return std::to_string(info.param.width) + "Wide" + std::to_string(info.param.bitCount) + "Bits";
}

using StrideTest = FrameCaseTest<StrideCase>;

// Rows are padded to a multiple of four bytes: 17 pixels of 4 bits take 8.5 bytes and get 12, 13
// pixels of 24 bits take 39 and get 40. The pixel factor is 3 for 24 bits and 1 for the palette
// depths, also where two pixels share a byte.
TEST_P(StrideTest, StridesAreWholeWordsOfPixels) {
  const StrideCase& c = GetParam();
  Load({.width = c.width, .height = 3, .bitCount = c.bitCount});
  Enable({kFlip});
  BeginEffect(kTwirl);
  EXPECT_EQ(DisplayEngine().build.stride, c.stride) << c.width << "x" << c.bitCount;
  EXPECT_EQ(DisplayEngine().build.pixelFactor, c.pixelFactor);
}

INSTANTIATE_TEST_SUITE_P(BuildingTest, StrideTest,
                         ::testing::Values(StrideCase{13, 4, 8, 1}, StrideCase{16, 4, 8, 1},
                                           StrideCase{17, 4, 12, 1}, StrideCase{13, 8, 16, 1},
                                           StrideCase{1, 8, 4, 1}, StrideCase{13, 24, 40, 3},
                                           StrideCase{4, 24, 12, 3}),
                         StrideCaseName);

struct UnmappedCase {
  const char* name;
  SyntheticPicture picture;
};

using UnmappedPictureTest = FrameCaseTest<UnmappedCase>;

// Building goes through all its steps and frames are kept, but their pixel bytes stay zero
// although the picture itself has other values.
TEST_P(UnmappedPictureTest, BlackAndWhiteAndCompressedPicturesGetNoPixelWritten) {
  Load(GetParam().picture);
  Enable({kTwirl, kFlip, kInvert, kFadeOut, kWipe, kDropOut});
  Build();
  // Six effects times the eight frames 2 to 9. Without this check an empty map would pass the loop
  // below.
  ASSERT_EQ(frames_.size(), 48u);
  for (const auto& [key, rows] : frames_)
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](auto b) { return b == 0; }))
        << key.first << "," << key.second;
}

INSTANTIATE_TEST_SUITE_P(
    BuildingTest, UnmappedPictureTest,
    ::testing::Values(UnmappedCase{"BlackAndWhite", {.width = 20, .height = 9, .bitCount = 1}},
                      UnmappedCase{"Compressed",
                                   {.width = 20, .height = 9, .bitCount = 8, .compression = 1}}),
    CaseName());

TEST_F(BuildingTest, WithoutItsWorkingCopiesTheTurnShowsThePlainPicture) {
  Load({.width = 40, .height = 30, .bitCount = 24});
  Enable({kTwirl, kFlip, kInvert});
  const std::size_t blocks = Live(win::HandleKind::GlobalMemory);
  const std::size_t block = win::GlobalSize(DisplayEngine().picture.dibBlock);
  // Room for two working copies, not for three.
  platform::SetGlobalMemoryLimit(LiveGlobalBytes() + 2 * block + block / 2);
  BeginEffect(kTwirl);
  const DisplayEngineState& engine = DisplayEngine();
  // The two copies that did fit are given back as well; effects are shown all together or not at
  // all.
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks);
  for (int k = 1; k <= kEffectCount; ++k) {
    EXPECT_FALSE(engine.build.workingBlock[k]);
    EXPECT_EQ(engine.frames.workingBits[k], nullptr);
  }
  // Enable had set this to false; the failed allocation turns the effects off for the rest of the
  // turn.
  EXPECT_TRUE(engine.noEffects);
  int steps = 0;
  while (engine.build.effectBeingBuilt != 0 && steps < 20) {
    Step();
    ++steps;
  }
  EXPECT_EQ(steps, 8);
  EXPECT_TRUE(frames_.empty());
  ExpectPlainPicture();
  EXPECT_FALSE(engine.build.framesReady);
  EXPECT_EQ(engine.animation.velocityX, 1);
}

TEST_F(BuildingTest, PicturesOfOtherDepthsShowWithoutEffects) {
  // The value function has to be given here: the default pattern for depths other than 24 takes a
  // remainder by the number of palette colours, which is 0 for 32 bits.
  Load({.width = 10, .height = 10, .bitCount = 32, .value = [](int, int) { return 0x123456u; }});
  Enable({kTwirl, kWipe});
  // Two effects are enabled and the eight steps run, yet no frame is kept.
  EXPECT_EQ(Build(), 8);
  EXPECT_TRUE(frames_.empty());
  ExpectPlainPicture();
  EXPECT_FALSE(DisplayEngine().build.framesReady);
}

TEST_F(BuildingTest, ATruncatedPictureShowsWhatWasRead) {
  // Ten whole rows and seven bytes of the eleventh: two pixels of it, not the third.
  Load({.width = 20, .height = 20, .bitCount = 24, .pixelBytes = 10 * 60 + 7});
  Enable({kTwirl, kFlip, kInvert, kFadeOut, kWipe, kDropOut});
  const std::size_t blocks = Live(win::HandleKind::GlobalMemory);
  EXPECT_EQ(Build(), 8);
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks);
  ASSERT_EQ(frames_.size(), 48u);
  // Wipe copies every pixel to itself: the band of frame 2 (20 div 7 = 2 > x) is background on
  // every row the working copy holds; elsewhere what was read, and nothing where nothing was.
  const FrameRows& wipe = Frame(kWipe, 2);
  for (int r = 1; r <= 11; ++r) {
    // Row 11 stops at column 2: its third pixel would end at byte 600 + 9 = 609 of 607, and
    // PixelOf reports such a read as a failure.
    for (int c = 1; c <= (r <= 10 ? 20 : 2); ++c) {
      const bool read = r <= 10 || c <= 2;
      const std::uint32_t expected = c == 1 ? kBackgroundColor : read ? CoordinateColor(c, r) : 0;
      EXPECT_EQ(PixelOf(wipe, c, r), expected) << c << "," << r;
    }
  }
  for (const auto& [key, rows] : frames_) {
    // A kept frame is as long as the truncated pixel data, 607 bytes, not the 1200 of the full
    // picture.
    EXPECT_EQ(rows.size(), 10u * 60 + 7);
    // Whatever a frame shows was read from the picture or is background.
    for (int r = 1; r <= 10; ++r) {
      for (int c = 1; c <= 20; ++c) {
        // Works because a 24-bit picture gets CoordinateColor by default: the colour of a frame's
        // pixel tells which picture pixel it was copied from.
        const Source s = SourceOf(key.first, key.second, c, r);
        // Zero is left out because it means that nothing was read there; decoded, it would name
        // column 0 of row 0.
        if (!s.background && PixelOf(rows, c, r) != 0) {
          EXPECT_TRUE(s.r <= 10 || (s.r == 11 && s.c <= 2)) << key.first << "," << key.second;
        }
      }
    }
  }
}

TEST_F(BuildingTest, ReleasingMidBuildingFreesTheCopiesAndEndsTheBuilding) {
  Load({.width = 30, .height = 30, .bitCount = 8});
  Enable({kTwirl, kFlip, kInvert, kFadeOut, kWipe, kDropOut});
  const std::size_t blocks = Live(win::HandleKind::GlobalMemory);
  const std::size_t misuses = win::HandleTable::Get().MisuseCount();
  BeginEffect(kTwirl);
  // One copy for each of the six enabled effects.
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks + 6);
  // Two steps finish frames 2 and 3, so the build is stopped with frame 4 next.
  Step();
  Step();
  ReleaseWorkingCopies();
  const DisplayEngineState& engine = DisplayEngine();
  EXPECT_EQ(Live(win::HandleKind::GlobalMemory), blocks);
  EXPECT_EQ(engine.build.effectBeingBuilt, 0);
  // Handles and pointers must both be cleared, as a pointer left behind would lead into a freed
  // block.
  for (int k = 1; k <= kEffectCount; ++k) {
    EXPECT_FALSE(engine.build.workingBlock[k]);
    EXPECT_EQ(engine.build.workingCopy[k], nullptr);
    EXPECT_EQ(engine.frames.workingBits[k], nullptr);
  }
  // A step after the release must do nothing: the frame number stays at 4, and no freed copy is
  // touched.
  Step();
  EXPECT_EQ(engine.build.frameBeingBuilt, 4);
  // Releasing twice is allowed. A second free of the same handles would show in the misuse count.
  ReleaseWorkingCopies();
  EXPECT_EQ(win::HandleTable::Get().MisuseCount(), misuses);
}

}  // namespace
}  // namespace vistrel::testing
