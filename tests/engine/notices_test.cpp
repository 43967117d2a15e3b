// The notices on the saver screen, painting, and the end of a turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/image_entry.h"
#include "data/saver_file_layout.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/notices.h"
#include "state/app_state.h"
#include "tests/engine/case_name.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/notice_band.h"

namespace {

using namespace vistrel;
using vistrel::testing::ExpectedNoticeBand;
using vistrel::testing::kBlackAndWhiteNotice;
using vistrel::testing::kCompressedNotice;
using vistrel::testing::kSideTooLongNotice;
using vistrel::testing::kTooLargeNotice;
using vistrel::testing::kTrueColorNotice;
using vistrel::testing::NoticeLines;
using vistrel::testing::QuarteredPicture;
using vistrel::testing::TestPicture;

// Runs single turns of the saver and checks what they leave on the window or among the live
// objects. A test sets up the current entry first, then starts the turn, steps it as far as it
// needs, looks at the window and ends the turn. The table cases pair a screen depth with a picture
// and the lines expected for it, compared pixel by pixel with a band drawn separately. TearDown
// ends the turn once more, so a test that stops halfway still gives its objects back before the
// base fixture goes.
class NoticesTest : public vistrel::testing::EngineTest {
 protected:
  using EngineTest::EngineTest;
  void TearDown() override {
    EndEntry();
    EngineTest::TearDown();
  }

  // The top rows of the window, as they are and as the expected lines alone draw them on the
  // window's background colour.
  void ExpectLines(const NoticeLines& lines, const std::string& name) {
    win::HDC screen = win::GetWindowDC(window);
    {
      // Row 60 is the first one under the band, so its last pixel gives the background colour
      // without touching a notice.
      constexpr int kHeight = ExpectedNoticeBand::kHeight;
      // The band is made from the screen's device context, so the inner block destroys it before
      // that context is released.
      ExpectedNoticeBand expected(screen, win::GetPixel(screen, 639, kHeight), lines);
      // A missing, extra or shifted line shows up as one count over the 640 x 60 pixels, not as
      // thousands of failures.
      int differences = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < ExpectedNoticeBand::kWidth; ++x)
          differences += expected.At(x, y) != win::GetPixel(screen, x, y);
      }
      EXPECT_EQ(differences, 0) << name;
    }
    win::ReleaseDC(window, screen);
  }

  void FirstTick() {
    StartEntry();
    AnimationStep();
  }
};

struct ProblemCase {
  const char* name;
  int screenBits;
  std::optional<TestPicture> picture;  // none: the picture is missing
  NoticeLines lines;                   // and, without a picture, the line that names it
};

std::vector<ProblemCase> ProblemCases() {
  TestPicture eightBit = QuarteredPicture(20, 10, 8, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
  TestPicture trueColor = QuarteredPicture(20, 10, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
  TestPicture blackAndWhite = QuarteredPicture(20, 10, 1, {0, 0xFFFFFF});
  TestPicture compressed = eightBit;
  compressed.compression = win::BI_RLE8;
  // One run of 20 pixels (0x14) of colour 1, then the end-of-bitmap code 00 01. The length 4 is
  // given because the stream holds a zero byte.
  compressed.rawBits = std::string("\x14\x01\x00\x01", 4);
  // 500 x 401 is 200,500 pixels, just over the limit of 200,000. The empty rawBits leaves the
  // pixels out, since the header alone decides.
  TestPicture tooLarge{.width = 500, .height = 401, .bitCount = 24, .rawBits = ""};
  // Only 40,000 pixels, well under the area limit, so it is the side over 32,763 that brings the
  // notice.
  TestPicture tooTall{.width = 1, .height = 40000, .bitCount = 24, .rawBits = ""};
  // The same size at 8 bits: on an 8-bit screen it must give the line at row 10 without the 24-bit
  // advice at row 30.
  TestPicture tooLargeEightBit = tooLarge;
  tooLargeEightBit.bitCount = 8;
  tooLargeEightBit.palette.assign(256, 0x112233);
  return {
      {"EightBits", 32, eightBit, {}},
      {"TrueColorOnADeepScreen", 32, trueColor, {}},
      {"TrueColorOnEightBits", 8, trueColor, {{30, kTrueColorNotice}}},
      {"BlackAndWhite", 32, blackAndWhite, {{30, kBlackAndWhiteNotice}}},
      {"Compressed", 32, compressed, {{30, kCompressedNotice}}},
      {"TooLarge", 32, tooLarge, {{10, kTooLargeNotice}}},
      {"ASideTooLong", 32, tooTall, {{10, kSideTooLongNotice}}},
      {"TooLargeTrueColorOnEightBits",
       8,
       tooLarge,
       {{10, kTooLargeNotice}, {30, kTrueColorNotice}}},
      {"TooLargeEightBitsOnEightBits", 8, tooLargeEightBit, {{10, kTooLargeNotice}}},
      {"Missing", 32, std::nullopt, {}},
      {"MissingOnEightBits", 8, std::nullopt, {}},
  };
}

// Each case on a screen of its own depth.
class ProblemLineTest : public NoticesTest, public ::testing::WithParamInterface<ProblemCase> {
 protected:
  // GetParam reads a static pointer that the framework sets before construction, so it works here
  // although the parameter base is not constructed yet.
  ProblemLineTest() : NoticesTest(GetParam().screenBits) {}
};

TEST_P(ProblemLineTest, EachProblemHasItsLine) {
  const ProblemCase& c = GetParam();
  NoticeLines lines = c.lines;
  if (c.picture) {
    UsePicture(*c.picture);
  } else {
    CurrentEntry().path = scratch.Path("nothing.bmp");
    // The scratch path is known only at run time, so this line is added here and cannot stand in
    // the table.
    lines.push_back({10, " Can not find: " + scratch.Path("nothing.bmp") + "!"});
  }
  FirstTick();
  ExpectLines(lines, c.name);
  EndEntry();
}

INSTANTIATE_TEST_SUITE_P(NoticesTest, ProblemLineTest, ::testing::ValuesIn(ProblemCases()),
                         vistrel::testing::CaseName());

TEST_F(NoticesTest, TheBuiltInPictureThatCannotBeReadHasNoPath) {
  AppState().builtInPicture = true;
  AppState().programFile = scratch.Write("maker.scr", "the image and no picture");
  // The 24 bytes are the whole file, and the layout names no section for the picture. The notice
  // therefore has nothing between the colon and the exclamation mark.
  SetProgramLayout(LayoutOffsets{.imageLength = 24});
  FirstTick();
  ExpectLines({{10, " Can not find: !"}}, "built-in");
  // The layout is set outside the fixture, so it is cleared by hand before the next test.
  SetProgramLayout(std::nullopt);
}

TEST_F(NoticesTest, PaintFillsTheBackgroundUnlessTheSaverIsClosing) {
  UsePicture(QuarteredPicture(20, 10, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
  CurrentEntry().backRed = 10;
  CurrentEntry().backGreen = 20;
  CurrentEntry().backBlue = 30;
  StartEntry();
  StepUntilBuilt();
  win::HDC screen = win::GetWindowDC(window);
  const AnimationState& a = DisplayEngine().animation;
  // Four pixels in from the tile's corner is past the border and inside the picture's red top left
  // quarter.
  int x = a.tileX + 4, y = a.tileY + 4;
  ASSERT_EQ(win::GetPixel(screen, x, y), win::RGB(255, 0, 0));
  // The closing case has to come first: the second Paint covers the red pixel that this one must
  // leave alone.
  AppState().closing = true;
  Paint();
  EXPECT_EQ(win::GetPixel(screen, x, y), win::RGB(255, 0, 0));
  AppState().closing = false;
  Paint();
  EXPECT_EQ(win::GetPixel(screen, x, y), win::RGB(10, 20, 30));
  win::ReleaseDC(window, screen);
}

// Every object of a turn goes at its end, each once, however far the turn got.
TEST_F(NoticesTest, EndEntryReleasesWhatTheTurnMade) {
  TestPicture picture = QuarteredPicture(21, 13, 8, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
  struct Case {
    const char* name;
    int steps;  // ticks of timer 1 before the end; -1: until built
    bool allEffects;
    bool tooLarge;
  };
  const Case cases[] = {
      {"not started", 0, false, false},        {"first tick", 1, false, false},
      {"while building", 4, true, false},      {"built, three effects", -1, false, false},
      {"built, six effects", -1, true, false}, {"too large", 3, false, true},
  };
  for (const Case& c : cases) {
    if (c.tooLarge) {
      UsePicture(TestPicture{.width = 1000,
                             .height = 1000,
                             .bitCount = 8,
                             .palette = std::vector<std::uint32_t>(256, 0),
                             .rawBits = ""});
    } else {
      UsePicture(picture);
    }
    // The three optional effects are switched together, which gives the turns with three effects
    // and with six.
    CurrentEntry().fadeOut = CurrentEntry().wipe = CurrentEntry().dropOut = c.allEffects;
    // Counted after the picture is set and before the turn starts, so the difference is what the
    // turn itself made.
    LiveCounts before = Live();
    std::size_t misuses = win::HandleTable::Get().MisuseCount();
    StartEntry();
    if (c.steps < 0) {
      StepUntilBuilt();
      EXPECT_TRUE(DisplayEngine().build.framesReady) << c.name;
    }
    // With steps at -1 this loop does not run, as StepUntilBuilt has already done the stepping.
    for (int i = 0; i < c.steps; ++i)
      AnimationStep();
    EndEntry();
    EXPECT_EQ(Live(), before) << c.name;
    EXPECT_EQ(win::HandleTable::Get().MisuseCount(), misuses) << c.name;
    EXPECT_EQ(DisplayEngine().build.effectBeingBuilt, 0) << c.name;
    // The second call finds nothing left to release; a handle freed again would raise the misuse
    // count.
    EndEntry();
    EXPECT_EQ(win::HandleTable::Get().MisuseCount(), misuses) << c.name << ": twice is harmless";
  }
}

}  // namespace
