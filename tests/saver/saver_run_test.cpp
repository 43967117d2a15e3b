// Whole runs of generated savers and of the maker in Saver mode, on the virtual clock, read back
// from their screenshots and state dumps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"
#include "tests/data/scratch_directory.h"
#include "tests/engine/notice_band.h"
#include "tests/engine/test_picture.h"
#include "tests/saver/program_run.h"
#include "tests/saver/screenshot.h"

namespace {

using vistrel::testing::BmpBytes;
using vistrel::testing::DumpCounts;
using vistrel::testing::ExpectedNoticeBand;
using vistrel::testing::kBlackAndWhiteNotice;
using vistrel::testing::kCompressedNotice;
using vistrel::testing::kTooLargeNotice;
using vistrel::testing::kTrueColorNotice;
using vistrel::testing::Magnified;
using vistrel::testing::MakeSaver;
using vistrel::testing::NoticeLines;
using vistrel::testing::QuarteredPicture;
using vistrel::testing::ReadScreenshot;
using vistrel::testing::RunProgram;
using vistrel::testing::Screenshot;
using vistrel::testing::TestPicture;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr std::uint32_t kCyan = 0x00FFFF, kMagenta = 0xFF00FF;
constexpr std::uint32_t kBackground = 0x000080;  // the entries' colour: 0,0,128
constexpr int kCentreX = 320, kCentreY = 240;
// The saver's 1 ms timer falls due at the timer minimum, so tick n comes at n * kTick ms.
constexpr int kTick = static_cast<int>(win::USER_TIMER_MINIMUM);
constexpr int Ms(int ticks) {
  return ticks * kTick;
}

// Where a colour is on the screen: the box around all its pixels, and how many there are.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
  int count = 0;
};

std::optional<Box> Find(const Screenshot& shot, std::uint32_t color) {
  Box box{shot.width, shot.height, 0, 0, 0};
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != color) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
      ++box.count;
    }
  }
  if (box.count == 0) return std::nullopt;
  return box;
}

class SaverRunTest : public ::testing::Test {
 protected:
  // A 40 x 30 picture of four quarters, the background colour in its palette.
  std::string Picture(const std::string& name, std::vector<std::uint32_t> quarters, int bits = 8) {
    quarters.push_back(kBackground);
    return scratch.Write(name, BmpBytes(QuarteredPicture(40, 30, bits, quarters)));
  }
  std::string RedPicture() { return Picture("red.bmp", {kRed, kGreen, kBlue, kYellow}); }

  // Runs the saver on the script; the screenshots and dumps named in it land in the scratch
  // directory under those names. The run must end with exit code 0 or 3 (the script's end).
  void Run(const std::string& saver, const std::string& script, std::vector<std::string> env = {},
           int exitCode = 3) {
    vistrel::testing::RunOutcome o = RunProgram(scratch, saver, {"/s"}, script, env);
    ASSERT_EQ(o.exitCode, exitCode) << o.errors;
  }
  // "at MS screenshot NAME.png" lines.
  std::string Shots(const std::vector<int>& times) {
    std::string script;
    for (int t : times)
      script += At(t, "screenshot " + ShotPath(t));
    return script;
  }
  std::string At(int t, const std::string& action) {
    return "at " + std::to_string(t) + " " + action + "\n";
  }
  std::string ShotPath(int t) { return scratch.Path("shot-" + std::to_string(t) + ".png"); }
  Screenshot Shot(int t) {
    auto shot = ReadScreenshot(ShotPath(t));
    EXPECT_TRUE(shot) << shot.error();
    return shot ? *shot : Screenshot{};
  }
  std::string Saver(const std::vector<std::string>& entries) {
    std::string saver = MakeSaver(scratch, "test.scr", entries);
    EXPECT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
    return saver;
  }

  vistrel::testing::ScratchDirectory scratch;
};

// The top-left quarter of the red picture: 20 x 15 pixels.
void ExpectRedQuarterAt(const Screenshot& shot, int x, int y, const std::string& when) {
  std::optional<Box> red = Find(shot, kRed);
  ASSERT_TRUE(red) << when;
  EXPECT_EQ(red->left, x) << when;
  EXPECT_EQ(red->top, y) << when;
  EXPECT_EQ(red->right - red->left, 20) << when;
  EXPECT_EQ(red->bottom - red->top, 15) << when;
  EXPECT_EQ(red->count, 20 * 15) << when << ": one picture, whole";
}

// Every pixel is the background or one of the picture's colours.
void ExpectOnlyPictureAndBackground(const Screenshot& shot, const std::string& when) {
  int other = 0;
  for (std::uint32_t pixel : shot.pixels) {
    other += pixel != kBackground && pixel != kRed && pixel != kGreen && pixel != kBlue &&
             pixel != kYellow;
  }
  EXPECT_EQ(other, 0) << when;
}

TEST_F(SaverRunTest, APictureIsDrawnAtTheCentreThenJumpsWhileBuildingThenStartsFromTheCentre) {
  std::string saver = Saver({RedPicture() + ",0,0,128,5,10,Flip,Twirl,Invert"});
  Run(saver, Shots({Ms(2), Ms(5), Ms(7), Ms(10)}) + At(Ms(11), "end"));
  // The tile, 44 x 34, at (320 - 22, 240 - 17); the picture 2 pixels inside it.
  Screenshot first = Shot(Ms(2));
  ExpectRedQuarterAt(first, kCentreX - 22 + 2, kCentreY - 17 + 2, "first draw");
  EXPECT_EQ(first.At(0, 0), kBackground);
  EXPECT_EQ(first.At(639, 479), kBackground);
  ExpectOnlyPictureAndBackground(first, "first draw");

  for (int t : {Ms(5), Ms(7)}) {
    Screenshot building = Shot(t);
    std::optional<Box> red = Find(building, kRed);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->count, 20 * 15) << t << " ms: the picture once, the screen cleared around it";
    EXPECT_LT(red->left - 2, kCentreX) << "tileX is drawn from the left half";
    ExpectOnlyPictureAndBackground(building, std::to_string(t) + " ms");
  }
  EXPECT_NE(Find(Shot(Ms(5)), kRed)->left, Find(Shot(Ms(7)), kRed)->left)
      << "a new place on every tick";

  // All frames ready: back at the centre, one pixel to the right after the first tick.
  ExpectRedQuarterAt(Shot(Ms(10)), kCentreX - 22 + 3, kCentreY - 17 + 2, "show start");
}

// Without effects every tick shows the picture itself, so its place can be followed exactly.
TEST_F(SaverRunTest, EachMovementMovesTheTileItsOwnWay) {
  std::string picture = RedPicture();
  struct Case {
    const char* movement;
    std::vector<int> times;
    std::vector<std::pair<int, int>> dxdy;  // moves from the first time to each of the others
  };
  const Case cases[] = {
      {"Floating", {Ms(50), Ms(51), Ms(52), Ms(60)}, {{1, 0}, {2, 0}, {10, 0}}},
      {"Centered", {Ms(50), Ms(51), Ms(400)}, {{0, 0}, {0, 0}}},
      {"Left-Right", {Ms(50), Ms(51), Ms(52)}, {{2, 0}, {4, 0}}},
  };
  for (const Case& c : cases) {
    std::string saver = Saver({picture + ",0,0,128,5,1," + c.movement});
    Run(saver, Shots(c.times) + At(c.times.back() + 1, "end"));
    std::optional<Box> start = Find(Shot(c.times[0]), kRed);
    ASSERT_TRUE(start) << c.movement;
    for (std::size_t i = 1; i < c.times.size(); ++i) {
      Screenshot shot = Shot(c.times[i]);
      ExpectRedQuarterAt(shot, start->left + c.dxdy[i - 1].first, start->top + c.dxdy[i - 1].second,
                         std::string(c.movement) + " at " + std::to_string(c.times[i]) + " ms");
      ExpectOnlyPictureAndBackground(shot, c.movement);
    }
    if (std::string(c.movement) == "Centered") {
      EXPECT_EQ(start->left, kCentreX - 22 + 2);
      EXPECT_EQ(start->top, kCentreY - 17 + 2);
    }
    if (std::string(c.movement) == "Left-Right") {
      EXPECT_EQ(start->top, 2) << "the first row";
    }
  }
}

TEST_F(SaverRunTest, FloatingBouncesAtTheRightEdge) {
  std::string saver = Saver({RedPicture() + ",0,0,128,5,1"});
  Run(saver, Shots({Ms(400), Ms(401), Ms(402)}) + At(Ms(403), "end"));
  // From the centre, one pixel a tick, the tile turns at 640 - 44 = 596 and comes back.
  std::optional<Box> a = Find(Shot(Ms(400)), kRed), b = Find(Shot(Ms(401)), kRed),
                     c = Find(Shot(Ms(402)), kRed);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(b->left, a->left - 1);
  EXPECT_EQ(c->left, b->left - 1);
  EXPECT_LT(a->left, 596 + 2);
}

TEST_F(SaverRunTest, LeftRightDropsARowAtTheRightEdgeAndClearsTheScreen) {
  std::string saver = Saver({RedPicture() + ",0,0,128,5,1,Left-Right"});
  // 596 / 2 = 298 ticks to the right edge from the top-left corner.
  Run(saver, Shots({Ms(100), Ms(400)}) + At(Ms(401), "end"));
  std::optional<Box> firstRow = Find(Shot(Ms(100)), kRed), secondRow = Find(Shot(Ms(400)), kRed);
  ASSERT_TRUE(firstRow && secondRow);
  EXPECT_EQ(firstRow->top, 2);
  // 300 ticks of 2 pixels, less the 598 of the tile's return to the left edge.
  ExpectRedQuarterAt(Shot(Ms(400)), firstRow->left + 600 - 598, 34 + 2, "second row");
  Screenshot shot = Shot(Ms(400));
  for (int y = 0; y < 34; ++y) {
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(shot.At(x, y), kBackground) << "cleared: " << x << "," << y;
  }
}

// Entry 1 for 3 seconds: it gives way 4 seconds after it started moving, which is about ten ticks
// (100 ms) after the start of the run.
TEST_F(SaverRunTest, ThePictureGivesWaySecondsOnScreenPlusOneSecondsAfterItStartedMoving) {
  std::string red = RedPicture();
  std::string cyan = Picture("cyan.bmp", {kCyan, kMagenta, kCyan, kMagenta});
  std::string saver = Saver({red + ",0,0,128,3,10,Flip", cyan + ",0,0,128,3,10,Flip"});
  Run(saver, Shots({3000, 4050, 4200}) + At(4201, "end"));
  for (int t : {3000, 4050}) {
    Screenshot shot = Shot(t);
    EXPECT_TRUE(Find(shot, kRed)) << t;
    EXPECT_FALSE(Find(shot, kCyan)) << t;
  }
  Screenshot next = Shot(4200);
  EXPECT_FALSE(Find(next, kRed));
  EXPECT_TRUE(Find(next, kCyan));
}

// At scale 2 the host shows the saver of the half-size screen, each pixel doubled, its effects
// frame for frame as at scale 1.
TEST_F(SaverRunTest, AtScaleTwoEveryFrameIsTheHalfSizeScreensFrameDoubled) {
  std::string saver = Saver({RedPicture() + ",0,0,128,5,10,Flip,Twirl,Invert"});
  const std::vector<int> times{2, 5, 7, 15, 60};
  Run(saver, Shots(times) + At(61, "end"));
  std::vector<Screenshot> plain;
  for (int t : times)
    plain.push_back(Shot(t));
  Run(saver, Shots(times) + At(61, "end"), {"VISTREL_SCREEN=1280x960", "VISTREL_SCALE=2"});
  for (std::size_t i = 0; i < times.size(); ++i) {
    Screenshot scaled = Shot(times[i]);
    ASSERT_EQ(scaled.width, 1280);
    ASSERT_EQ(scaled.height, 960);
    EXPECT_TRUE(scaled.pixels == Magnified(plain[i], 2).pixels) << times[i] << " ms";
  }
}

// A 4K screen is shown at scale 2 without being asked: the saver sees 1920 x 1080, and the
// picture is drawn at twice its size at the centre.
TEST_F(SaverRunTest, OnA4KScreenThePictureIsDrawnAtTwiceItsSize) {
  std::string saver = Saver({RedPicture() + ",0,0,128,5,1,Centered"});
  Run(saver, Shots({50}) + At(51, "end"), {"VISTREL_SCREEN=3840x2160"});
  Screenshot shot = Shot(50);
  ASSERT_EQ(shot.width, 3840);
  ASSERT_EQ(shot.height, 2160);
  std::optional<Box> red = Find(shot, kRed);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->left, (960 - 22 + 2) * 2);
  EXPECT_EQ(red->top, (540 - 17 + 2) * 2);
  EXPECT_EQ(red->right - red->left, 40);
  EXPECT_EQ(red->bottom - red->top, 30);
  EXPECT_EQ(red->count, 40 * 30);
  ExpectOnlyPictureAndBackground(shot, "4K");
}

// On two monitors side by side the saver window covers both, and the picture travels onto the
// second: by 4 s its 2 pixels a tick have taken it past x = 640.
TEST_F(SaverRunTest, TheSaverCoversEveryMonitorAndThePictureReachesTheSecond) {
  std::string saver = Saver({RedPicture() + ",0,0,128,5,1,Left-Right"});
  const std::string dump = scratch.Path("dump.json");
  Run(saver, At(50, "dump " + dump) + Shots({100, 4000}) + At(4001, "end"),
      {"VISTREL_SCREEN=640x480,640x480"});
  EXPECT_NE(scratch.Read("dump.json").find("\"rect\": [0, 0, 1280, 480]"), std::string::npos)
      << scratch.Read("dump.json");
  Screenshot first = Shot(100), later = Shot(4000);
  ASSERT_EQ(first.width, 1280);
  ASSERT_EQ(first.height, 480);
  ExpectOnlyPictureAndBackground(first, "the background over both monitors");
  std::optional<Box> red = Find(later, kRed);
  ASSERT_TRUE(red);
  EXPECT_GE(red->left, 640) << "on the second monitor";
  EXPECT_EQ(red->count, 20 * 15);
}

TEST_F(SaverRunTest, OneEntryStaysUntilInput) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
  };
  std::string red = RedPicture();
  const Case cases[] = {
      {"one entry", {red + ",0,0,128,1,10,Flip"}},
      {"seconds 0", {red + ",0,0,128,0,10,Flip", red + ",0,0,128,0,10,Flip"}},
  };
  for (const Case& c : cases) {
    std::string saver = Saver(c.entries);
    std::string dumpPath = scratch.Path("state.json");
    Run(saver, Shots({1500, 6000}) + At(6000, "dump " + dumpPath) + At(6001, "key space"), {}, 0);
    EXPECT_TRUE(Find(Shot(6000), kRed)) << c.name;
    EXPECT_EQ(DumpCounts(scratch.Read("state.json"))["timers"], 1) << c.name << ": no timer 4";
  }
}

// The notices' band, as this process draws the expected lines on the background colour.
class NoticeRunTest : public SaverRunTest {
 protected:
  void ExpectLines(const Screenshot& shot, int bits, const NoticeLines& lines,
                   const std::string& name) {
    platform::UseBackend(
        std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{640, 480, bits}));
    {
      constexpr int kHeight = ExpectedNoticeBand::kHeight;
      std::uint32_t background = shot.At(639, kHeight);
      ExpectedNoticeBand expected(
          win::HDC{}, win::RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF),
          lines);
      int differences = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < ExpectedNoticeBand::kWidth; ++x) {
          win::COLORREF c = expected.At(x, y);
          std::uint32_t pixel =
              win::GetRValue(c) << 16 | win::GetGValue(c) << 8 | win::GetBValue(c);
          differences += shot.At(x, y) != pixel;
        }
      }
      EXPECT_EQ(differences, 0) << name;
    }
    platform::UseBackend(nullptr);
  }
};

TEST_F(NoticeRunTest, EachProblemIsReportedOnTheScreen) {
  std::string missing = scratch.Path("missing.bmp");
  TestPicture compressed = QuarteredPicture(40, 30, 8, {kRed, kGreen, kBlue, kYellow, kBackground});
  compressed.compression = 1;  // BI_RLE8: 30 rows of 40 pixels of colour 0
  compressed.rawBits = "";
  for (int row = 0; row < 30; ++row)
    compressed.rawBits->append(std::string("\x28\x00\x00\x00", 4));
  std::string rle = scratch.Write("rle.bmp", BmpBytes(compressed));
  std::string tooLarge = scratch.Write(
      "large.bmp",
      BmpBytes(TestPicture{.width = 1000, .height = 201, .bitCount = 24, .rawBits = ""}));
  struct Case {
    const char* name;
    std::string picture;
    int screenBits;
    NoticeLines lines;
  };
  const Case cases[] = {
      {"missing", missing, 32, {{10, " Can not find: " + missing + "!"}}},
      {"too large", tooLarge, 32, {{10, kTooLargeNotice}}},
      {"black-and-white", Picture("bw.bmp", {0, 0xFFFFFF}, 1), 32, {{30, kBlackAndWhiteNotice}}},
      {"compressed", rle, 32, {{30, kCompressedNotice}}},
      {"24 bits on 8 bits",
       Picture("true.bmp", {kRed, kGreen, kBlue, kYellow}, 24),
       8,
       {{30, kTrueColorNotice}}},
      {"24 bits on 32 bits", Picture("true.bmp", {kRed, kGreen, kBlue, kYellow}, 24), 32, {}},
  };
  for (const Case& c : cases) {
    std::string saver = Saver({c.picture + ",0,0,128,5,10,Flip"});
    Run(saver, Shots({Ms(2)}) + At(Ms(3), "end"),
        {"VISTREL_SCREEN=640x480x" + std::to_string(c.screenBits)});
    ExpectLines(Shot(Ms(2)), c.screenBits, c.lines, c.name);
  }
}

// The notice for a missing picture draws its name as UTF-8, and a byte that is not UTF-8 as its
// Windows-1252 character: the line looks as the same characters spelled otherwise do.
TEST_F(NoticeRunTest, TheNameInANoticeIsDrawnAsUtf8) {
  struct Case {
    const char* name;
    std::string file;
    std::string drawnAs;
  };
  const Case cases[] = {
      {"ASCII", "plain.bmp", "plain.bmp"},
      {"Latin-1 accent", "caf\xC3\xA9.bmp", "caf\xE9.bmp"},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC.bmp", "\xE6\x97\xA5\xE6\x9C\xAC.bmp"},
      {"not UTF-8", "\xE9t\xE9.bmp", "\xC3\xA9t\xC3\xA9.bmp"},
  };
  for (const Case& c : cases) {
    std::string saver = Saver({scratch.Path(c.file) + ",0,0,128,5,10,Flip"});
    Run(saver, Shots({Ms(2)}) + At(Ms(3), "end"));
    ExpectLines(Shot(Ms(2)), 32, {{10, " Can not find: " + scratch.Path(c.drawnAs) + "!"}}, c.name);
  }
}

// A picture that cannot be shown keeps its notice for its seconds on screen, counted from its
// first tick, and then the list goes on: 2 seconds give way at 3001 ms.
TEST_F(NoticeRunTest, APictureThatCannotBeShownGivesWayAfterItsSeconds) {
  std::string missing = scratch.Path("missing.bmp");
  std::string tooLarge = scratch.Write(
      "large.bmp",
      BmpBytes(TestPicture{.width = 1000, .height = 201, .bitCount = 24, .rawBits = ""}));
  std::string jpeg = VISTREL_CORPUS_DIR "/bmpsuite/ref/rgb24.jpg";
  struct Case {
    const char* name;
    std::string picture;
    NoticeLines lines;
  };
  const Case cases[] = {
      {"missing", missing, {{10, " Can not find: " + missing + "!"}}},
      {"too large", tooLarge, {{10, kTooLargeNotice}}},
      {"not a BMP", jpeg, {{10, " Can not find: " + jpeg + "!"}}},
  };
  std::string red = RedPicture();
  for (const Case& c : cases) {
    std::string saver = Saver({c.picture + ",0,0,128,2,10,Flip", red + ",0,0,128,2,10,Flip"});
    Run(saver, Shots({2990, 3100}) + At(3101, "end"));
    Screenshot before = Shot(2990);
    ExpectLines(before, 32, c.lines, c.name);
    EXPECT_FALSE(Find(before, kRed)) << c.name;
    EXPECT_TRUE(Find(Shot(3100), kRed)) << c.name << ": the next entry";
  }
}

// The maker run as a saver shows its own built-in picture, whatever CONTROL.INI lists.
TEST_F(SaverRunTest, TheMakerShowsItsBuiltInPicture) {
  scratch.Write("CONTROL.INI", "[Screen Saver.Vistrel]\nimage1=" + RedPicture() + ",0,0,0,5,10\n");
  Run(vistrel::testing::kProgram, Shots({Ms(2)}) + At(Ms(3), "end"));
  std::string bmp =
      vistrel::testing::ReadWholeFile(VISTREL_BINARY_DIR "/resources/builtin_picture.bmp");
  ASSERT_GT(bmp.size(), 54u + 1024u);
  auto read32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bmp.data() + at, 4);
    return v;
  };
  int width = static_cast<int>(read32(18)), height = static_cast<int>(read32(22));
  std::uint32_t offBits = read32(10);
  ASSERT_EQ(bmp[28], 8) << "a 256-colour picture";
  int stride = (width + 3) / 4 * 4;
  auto colorOf = [&](int index) {
    return read32(54 + 4u * static_cast<unsigned>(index)) & 0xFFFFFF;
  };
  // The default background, 192,192,192, as the picture's nearest palette colour.
  int nearest = 0;
  auto distance = [](std::uint32_t c) {
    int r = static_cast<int>(c >> 16) - 192, g = static_cast<int>((c >> 8) & 0xFF) - 192,
        b = static_cast<int>(c & 0xFF) - 192;
    return r * r + g * g + b * b;
  };
  for (int i = 1; i < 256; ++i) {
    if (distance(colorOf(i)) < distance(colorOf(nearest))) nearest = i;
  }
  Screenshot shot = Shot(Ms(2));
  // The tile of the picture, 4 pixels larger, centred.
  int left = kCentreX - (width + 4) / 2 + 2, top = kCentreY - (height + 4) / 2 + 2;
  EXPECT_EQ(shot.At(0, 0), colorOf(nearest));
  EXPECT_EQ(shot.At(left - 1, top), colorOf(nearest));
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 5) {
      auto index = static_cast<std::uint8_t>(
          bmp[offBits + static_cast<std::size_t>(height - 1 - y) * stride + x]);
      ASSERT_EQ(shot.At(left + x, top + y), colorOf(index)) << x << "," << y;
    }
  }
}

// Five pictures of one second each: at the same moment of every turn the same objects live,
// and a key ends the run with exit code 0.
TEST_F(SaverRunTest, TurnAfterTurnTheSameObjectsLive) {
  const std::uint32_t colors[] = {kRed, kGreen, kBlue, kYellow, kCyan};
  std::vector<std::string> entries;
  for (int i = 0; i < 5; ++i) {
    std::string picture =
        Picture("p" + std::to_string(i) + ".bmp", {colors[i], kMagenta, 0x101010, 0x202020});
    entries.push_back(picture + ",0,0,128,1,10,Flip,Twirl,Invert,FadeOut,Wipe,DropOut");
  }
  std::string saver = Saver(entries);
  // A turn lasts its two seconds and the ticks that build its frames.
  std::string script;
  constexpr int kTurns = 8;
  for (int turn = 0; turn < kTurns; ++turn) {
    script +=
        At(1000 + turn * 2010, "dump " + scratch.Path("turn-" + std::to_string(turn) + ".json"));
  }
  script += At(1000 + kTurns * 2010, "key space");
  Run(saver, script, {}, 0);
  std::map<std::string, long> first = DumpCounts(scratch.Read("turn-0.json"));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first["handleMisuses"], 0);
  EXPECT_EQ(first["globalMemoryBlocks"], 2) << "the picture and its palette buffer";
  for (int turn = 1; turn < kTurns; ++turn) {
    EXPECT_EQ(DumpCounts(scratch.Read("turn-" + std::to_string(turn) + ".json")), first) << turn;
  }
}

}  // namespace
