// What a saver shows, tick after tick, kept as hashes of its screen (the script's "hash" action):
// the drawing may be carried out in any way, but every screen of these runs must stay the same,
// pixel for pixel. A hash that changes means the screen changed; the hashes of the single moments
// are printed so that a run before the change can show the first one that differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/saver/program_run.h"

namespace {

using vistrel::testing::MakeSaver;
using vistrel::testing::RunProgram;

const std::string kPictures = VISTREL_CORPUS_DIR "/im/";
const std::string kAllEffects = "Twirl,Flip,Invert,FadeOut,Wipe,DropOut";

struct HistoryCase {
  const char* name;
  const char* screen;  // VISTREL_SCREEN
  std::vector<std::string> entries;
  std::uint64_t hash;  // of every moment's hash in turn
};

// FNV-1a, as the hash action uses it, here over the hashes of the single moments.
std::uint64_t Mix(std::uint64_t hash, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// The moments of the hashes: every millisecond of the first ticks (the first drawing and
// the building), then through the animation, its holds, effect switches and bounces.
std::vector<int> ShotTimes() {
  std::vector<int> times;
  for (int t = 0; t <= 30; ++t)
    times.push_back(t);
  for (int t = 41; t < 3000; t += 97)
    times.push_back(t);
  for (int t = 3000; t <= 20000; t += 1013)
    times.push_back(t);
  return times;
}

void PrintTo(const HistoryCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(ScreenHistoryTest, EveryScreenshotStaysTheSame) {
  const HistoryCase& c = GetParam();
  vistrel::testing::ScratchDirectory scratch;
  std::string saver = MakeSaver(scratch, "history.scr", c.entries);
  ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  std::vector<int> times = ShotTimes();
  std::string script;
  for (int t : times)
    script += "at " + std::to_string(t) + " hash " + scratch.Path("hashes.txt") + "\n";
  script += "at " + std::to_string(times.back() + 1) + " end\n";
  vistrel::testing::RunOutcome run =
      RunProgram(scratch, saver, {"/s"}, script, {std::string("VISTREL_SCREEN=") + c.screen});
  ASSERT_EQ(run.exitCode, 3) << run.errors;

  std::istringstream hashes(scratch.Read("hashes.txt"));
  std::uint64_t all = 0xCBF29CE484222325ull;
  std::string each;
  for (int t : times) {
    std::string hex;
    ASSERT_TRUE(hashes >> hex) << "no hash of the screen at " << t;
    std::uint64_t one = std::stoull(hex, nullptr, 16);
    all = Mix(Mix(all, static_cast<std::uint32_t>(one)), static_cast<std::uint32_t>(one >> 32));
    each += std::to_string(t) + " " + hex + "\n";
  }
  EXPECT_EQ(all, c.hash) << "0x" << std::hex << all << " the shots:\n" << each;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScreenHistoryTest,
    ::testing::Values(
        HistoryCase{"Pal8AllEffectsFloating",
                    "1280x1024",
                    {kPictures + "pal8_447x447.bmp,0,0,128,5,10," + kAllEffects},
                    0xe6f02361d4ce08b8ull},
        HistoryCase{"Rgb24AllEffectsFloating",
                    "1280x1024",
                    {kPictures + "rgb24_447x447.bmp,0,0,128,5,10," + kAllEffects},
                    0xe1525f114758acc0ull},
        HistoryCase{"Pal8OnAnEightBitScreen",
                    "640x480x8",
                    {kPictures + "pal8_447x447.bmp,200,30,30,5,10," + kAllEffects},
                    0xd37d52b9c2a2714aull},
        HistoryCase{"NoticeUnderTheFloatingTile",
                    "320x200x8",
                    {kPictures + "rgb24_100x80.bmp,0,0,128,5,10," + kAllEffects},
                    0xf631e9905e3bb33ull},
        HistoryCase{"LargerThanTheScreen",
                    "400x300",
                    {kPictures + "pal8_447x447.bmp,0,90,0,5,10,Twirl,FadeOut"},
                    0x25dcbcc60058fc39ull},
        HistoryCase{"CompressedLeftRightNoDelay",
                    "640x480",
                    {kPictures + "rle8_100x80.bmp,0,128,0,5,0,Flip,DropOut,Left-Right"},
                    0x66ce0e41b4e8bc6eull},
        HistoryCase{"Pal4Centered",
                    "640x480",
                    {kPictures + "pal4_100x80.bmp,50,50,50,5,20,Wipe,Invert,Centered"},
                    0x9c90c46a58e796edull},
        HistoryCase{"NoEffects",
                    "640x480",
                    {kPictures + "rgb24_100x80.bmp,128,0,128,5,10"},
                    0x60a296f190eb9338ull},
        HistoryCase{"TurnAfterTurn",
                    "640x480",
                    {kPictures + "pal1_100x80.bmp,0,0,128,1,10,Flip",
                     kPictures + "rgb24_13x7.bmp,0,0,0,1,5,Twirl,Wipe",
                     kPictures + "pal8_100x80.bmp,255,255,0,2,1," + kAllEffects},
                    0x4543f704e76077d1ull}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

}  // namespace
