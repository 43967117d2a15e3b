// A generated saver in real windows plays a list of a picture, a movie and a picture in order:
// each turn shows its background, the movie its frames centred on the screen and its sound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"
#include "tests/engine/test_picture.h"
#include "tests/saver/program_run.h"
#include "tests/saver/screenshot.h"

namespace {

using namespace vistrel::testing;

const std::string kMovieShot = VISTREL_BINARY_DIR "/e2e-movie.png";
constexpr std::uint32_t kOlive = 0x808000, kNavy = 0x000080, kPurple = 0x800080;

TEST(MovieListTest, APictureAMovieAndAPicturePlayInOrder) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  ScratchDirectory scratch;
  DisplayTurn display;
  std::optional<Geometry> screen = display.Screen();
  ASSERT_TRUE(screen) << "the display does not answer";
  auto picture = [&](const std::string& name, std::uint32_t background) {
    return scratch.Write(
        name, BmpBytes(QuarteredPicture(40, 30, 8,
                                        {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, background})));
  };
  std::string saver = MakeSaver(scratch, "list.scr",
                                {picture("olive.bmp", kOlive) + ",128,128,0,1,10,Flip",
                                 VISTREL_CORPUS_DIR "/avi/cinepak_320x240_pcm16.avi,0,0,128,0,0",
                                 picture("purple.bmp", kPurple) + ",128,0,128,1,10,Flip"});
  ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  std::vector<std::string> env = PrivatePlaces(scratch);
  // SDL's disk driver writes the sound that would be heard into a file.
  const std::string sound = scratch.Path("sound.raw");
  env.insert(env.end(),
             {"VISTREL_BACKEND=x11", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound});
  ChildProcess run(saver, {"/s"}, env, {"", "/dev/null", scratch.Path("errors.txt")});

  // The background colours the saver shows, each once as it comes; the first screenshot of the
  // movie with its frame in the middle of the screen is kept.
  std::vector<std::uint32_t> turns;
  bool movieSeen = false;
  const std::string shot = scratch.Path("shot.png");
  auto until = std::chrono::steady_clock::now() + 4 * kPatience;
  while (std::chrono::steady_clock::now() < until && (turns.empty() || turns.back() != kPurple)) {
    PauseBriefly();
    if (!TakeScreenshot(shot)) continue;
    auto pixels = ReadScreenshot(shot);
    if (!pixels || pixels->width != screen->width) continue;
    std::uint32_t corner = pixels->At(0, 0);
    if (corner != kOlive && corner != kNavy && corner != kPurple) continue;
    if (turns.empty() || turns.back() != corner) turns.push_back(corner);
    if (corner == kNavy && !movieSeen &&
        pixels->At(screen->width / 2, screen->height / 2) != kNavy) {
      movieSeen = true;
      std::filesystem::copy_file(shot, kMovieShot,
                                 std::filesystem::copy_options::overwrite_existing);
      // The frame's corners lie where a centred 320 x 240 window has them.
      int left = screen->width / 2 - 160, top = screen->height / 2 - 120;
      EXPECT_NE(pixels->At(left + 2, top + 2), kNavy);
      EXPECT_EQ(pixels->At(left - 2, top - 2), kNavy);
      EXPECT_NE(pixels->At(left + 317, top + 237), kNavy);
      EXPECT_EQ(pixels->At(left + 322, top + 242), kNavy);
    }
  }
  EXPECT_EQ(turns, (std::vector<std::uint32_t>{kOlive, kNavy, kPurple}));
  EXPECT_TRUE(movieSeen) << "no frame of the movie on the screen";

  ASSERT_TRUE(SendKeys("Vistrel", "key space"));
  std::optional<int> code = run.Exit(kPatience);
  ASSERT_TRUE(code) << "the saver still runs after a key press";
  EXPECT_EQ(*code, 0) << scratch.Read("errors.txt");

  // The movie's two seconds of a 440 Hz tone, 16-bit mono at 22,050 Hz, less what the end cut.
  std::string samples = ReadWholeFile(sound);
  EXPECT_GT(samples.size(), 2u * 22050 * 3 / 2);
  EXPECT_NE(samples.find_first_not_of('\0'), std::string::npos) << "not silence";
}

}  // namespace
