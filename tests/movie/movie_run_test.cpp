// Whole runs of savers with movie entries on the virtual clock, read back from their
// screenshots, state dumps and WIN.INI: frames centred on the entry's colour at their times,
// replays for the seconds on screen, the zoom, stored movies and the errors' message boxes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/mci/mci.h"
#include "tests/config/config_fixture.h"
#include "tests/config/window_dump.h"
#include "tests/engine/test_picture.h"
#include "tests/platform/mci/decoded_frame.h"
#include "tests/saver/program_run.h"
#include "tests/saver/screenshot.h"

namespace {

using namespace vistrel::testing;

const std::string kMovies = VISTREL_CORPUS_DIR "/avi/";
// Colours as 0xRRGGBB. They match the three numbers after the path in the entries: 0,0,128 is navy
// and 128,128,0 is olive.
constexpr std::uint32_t kNavy = 0x000080, kOlive = 0x808000;
constexpr int kScreenWidth = 640, kScreenHeight = 480;

// Right and bottom lie one past the last pixel. All zeros stand for an empty box.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box&) const = default;
};

// The box around every pixel that is not the background; empty when there is none.
Box NotBackground(const Screenshot& shot, std::uint32_t background) {
  // Starts inside out, so the first pixel found sets all four sides: a single one at (5, 7) gives
  // {5, 7, 6, 8}. A hit makes right at least 1, so a right of 0 at the end means that nothing was
  // found.
  Box box{shot.width, shot.height, 0, 0};
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) == background) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box.right == 0 ? Box{} : box;
}

// For 160 x 120 this gives {240, 180, 400, 300}, and for 320 x 240 {160, 120, 480, 360}.
Box Centred(int width, int height) {
  return {kScreenWidth / 2 - width / 2, kScreenHeight / 2 - height / 2,
          kScreenWidth / 2 - width / 2 + width, kScreenHeight / 2 - height / 2 + height};
}

// The expected text comes from the same call a program would use, so the tests check which error
// is shown and do not repeat its wording.
std::string ErrorText(win::MCIERROR code) {
  char text[100];
  win::mciGetErrorString(code, text, sizeof text);
  return text;
}

class MovieRunTest : public ::testing::Test {
 protected:
  std::string At(int t, const std::string& action) {
    return "at " + std::to_string(t) + " " + action + "\n";
  }
  std::string ShotAt(int t) { return At(t, "screenshot " + ShotPath(t)); }
  std::string ShotPath(int t) { return scratch.Path("shot-" + std::to_string(t) + ".png"); }
  Screenshot Shot(int t) {
    auto shot = ReadScreenshot(ShotPath(t));
    EXPECT_TRUE(shot) << shot.error();
    return shot ? *shot : Screenshot{};
  }
  std::string DumpAt(int t) { return At(t, "dump " + scratch.Path("dump-" + std::to_string(t))); }
  WindowDump Dump(int t) {
    auto dump = ReadWindowDump(scratch.Path("dump-" + std::to_string(t)));
    EXPECT_TRUE(dump) << dump.error();
    return dump ? *dump : WindowDump{};
  }
  std::string Saver(const std::vector<std::string>& entries, Store store = Store::No) {
    std::string saver = MakeSaver(scratch, "test.scr", entries, store);
    EXPECT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
    return saver;
  }
  void Run(const std::string& saver, const std::string& script, int exitCode = 3,
           std::vector<std::string> env = {}) {
    RunOutcome o = RunProgram(scratch, saver, {"/s"}, script, env);
    ASSERT_EQ(o.exitCode, exitCode) << o.errors;
  }
  // Runs the saver where FFmpeg's libraries cannot be opened: hidden behind empty files in a
  // mount namespace of the run's own. False when this system has no such namespaces.
  bool RunWithoutFfmpeg(const std::string& saver, const std::string& script) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) return false;
    const std::string hide =
        "for f in /usr/lib/*/libavformat.so.[0-9]*; do mount --bind /dev/null \"$f\" || exit 9; "
        "done; exec \"$1\" /s";
    RunOutcome o =
        RunProgram(scratch, "/usr/bin/unshare", {"-rm", "sh", "-c", hide, "sh", saver}, script);
    EXPECT_EQ(o.exitCode, 3) << o.errors;
    return true;
  }
  // An olive entry of a 40 x 30 picture, for the turn after a movie.
  std::string PictureEntry(int seconds) {
    std::string path = scratch.Write(
        "olive.bmp",
        BmpBytes(QuarteredPicture(40, 30, 8, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, kOlive})));
    return path + ",128,128,0," + std::to_string(seconds) + ",10,Flip";
  }

  ScratchDirectory scratch;
};

TEST_F(MovieRunTest, FramesAreCentredOnTheBackgroundAtTheirTimes) {
  const std::string movie = kMovies + "cinepak_160x120.avi";
  const std::vector<int> times = {100, 700, 1300, 1990};
  std::string script;
  for (int t : times)
    script += ShotAt(t);
  Run(Saver({movie + ",0,0,128,0,0"}), script + At(2000, "end"));
  for (int t : times) {
    SCOPED_TRACE(t);
    Screenshot shot = Shot(t);
    Box frame = Centred(160, 120);
    EXPECT_EQ(NotBackground(shot, kNavy), frame);
    std::vector<std::uint32_t> expected = DecodedFrameAt(movie, static_cast<std::uint32_t>(t));
    ASSERT_EQ(expected.size(), 160u * 120u);
    int wrong = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x)
        wrong += shot.At(frame.left + x, frame.top + y) !=
                 (expected[static_cast<std::size_t>(y * 160 + x)] & 0xFFFFFFu);
    }
    EXPECT_EQ(wrong, 0) << "the frame due at that time";
  }
}

TEST_F(MovieRunTest, AMovieAfterAPictureShowsOnItsOwnColour) {
  std::string script;
  // A shot every half second over a long stretch, so the test need not know when exactly the
  // picture gives way to the movie.
  for (int t = 1000; t <= 8000; t += 500)
    script += ShotAt(t);
  Run(Saver({PictureEntry(1), kMovies + "cinepak_160x120.avi,0,0,128,0,0"}),
      script + At(8100, "end"));
  int movieShots = 0;
  // An olive screen differs from navy everywhere and gives a box of the whole screen, so a shot
  // counts only when the movie stands alone on navy.
  for (int t = 1000; t <= 8000; t += 500)
    movieShots += NotBackground(Shot(t), kNavy) == Centred(160, 120);
  // Two seconds hold about four shots; three leaves room for one that falls on a change.
  EXPECT_GE(movieShots, 3) << "the movie's two seconds, on navy all round";
}

// WIN.INI's [MCIAVI] section: DefaultVideo is written, ZoomBy2 = 1 doubles the movie's window.
TEST_F(MovieRunTest, ZoomBy2DoublesTheWindowAndDefaultVideoIsWritten) {
  struct Case {
    const char* winIni;
    Box frame;
  };
  // The last case shows that a value other than 1, here 2, leaves the size alone.
  const Case cases[] = {
      {"", Centred(160, 120)},
      {"[MCIAVI]\nZoomBy2=1\n", Centred(320, 240)},
      {"[mciavi]\nZoomBy2=2\n", Centred(160, 120)},
  };
  std::string saver = Saver({kMovies + "cinepak_160x120.avi,0,0,128,0,0"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winIni);
    // Written anew for each case, because the run itself adds DefaultVideo to the file.
    scratch.Write("WIN.INI", c.winIni);
    Run(saver, ShotAt(500) + At(600, "end"));
    EXPECT_EQ(NotBackground(Shot(500), kNavy), c.frame);
    std::string ini = scratch.Read("WIN.INI");
    EXPECT_NE(ini.find("DefaultVideo=WIndow"), std::string::npos) << ini;
  }
}

// A movie plays to its end, again while its seconds on screen are not used up; then the next
// entry starts.
TEST_F(MovieRunTest, AMoviePlaysUntilItsSecondsAreUsedUpThenTheNextEntryStarts) {
  struct Case {
    const char* movie;
    int seconds;
    int endMs;  // of the last play
  };
  // The time left is looked at when a play ends, and a play once begun runs to its end. With 12
  // seconds and a movie of about five, two remain after the second play, so a third runs until
  // about 15000. With 3 seconds, the two-second movie has one left after 2000 and plays on to
  // 4000.
  const Case cases[] = {
      {"cinepak_160x120.avi", 0, 2000},          // once
      {"msvideo1_320x240_pcm8.avi", 12, 15000},  // about five seconds, three times
      {"cinepak_160x120.avi", 3, 4000},          // twice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movie) + " for " + std::to_string(c.seconds) + " s");
    std::string saver = Saver(
        {kMovies + c.movie + ",0,0,128," + std::to_string(c.seconds) + ",0", PictureEntry(0)});
    // One shot 50 ms before the expected change and one 50 ms after it, so a play too few or too
    // many fails.
    Run(saver, ShotAt(c.endMs - 50) + ShotAt(c.endMs + 50) + At(c.endMs + 100, "end"));
    // The corner lies outside both the centred movie and the 40 x 30 picture, so it shows the
    // background of whichever entry has its turn.
    EXPECT_EQ(Shot(c.endMs - 50).At(0, 0), kNavy) << "the movie's turn";
    EXPECT_EQ(Shot(c.endMs + 50).At(0, 0), kOlive) << "the picture's turn";
  }
}

TEST_F(MovieRunTest, ASingleImageTestRepeatsTheMovieUntilInput) {
  constexpr int kTestOne = 402;
  // The movie has one second on screen and another entry behind it. In a whole run the picture
  // would follow the first play; here it must not appear.
  scratch.Write("CONTROL.INI", "[Screen Saver.Vistrel]\nimage1=" + kMovies +
                                   "cinepak_160x120.avi,0,0,128,1,0\nimage2=" + PictureEntry(1) +
                                   "\n");
  // The click in the list comes a second before the one on the button. The movie then starts at
  // about 2000 and takes two seconds a play, so 9000 falls in the fourth, from 8000 to 10000.
  std::string script = MeasureConfigList(kScreenWidth, kScreenHeight).Click(1000, 1) +
                       At(2000, "click-id " + std::to_string(kTestOne)) + ShotAt(9000) +
                       At(9500, "end");
  RunOutcome o = RunProgram(scratch, kProgram, {"/c"}, script);
  ASSERT_EQ(o.exitCode, 3) << o.errors;
  EXPECT_EQ(NotBackground(Shot(9000), kNavy), Centred(160, 120)) << "the fourth play";
}

// The movie's window stays hidden behind the message box; the saver goes on.
TEST_F(MovieRunTest, AMovieThatCannotBeOpenedShowsTheErrorInAMessageBox) {
  std::string whole = ReadWholeFile(kMovies + "cinepak_160x120.avi");
  struct Case {
    std::string path;
    win::MCIERROR error;
  };
  // Three stages of failure: no file, a file that is no movie, and one that starts as a movie but
  // breaks off after 300 bytes.
  const Case cases[] = {
      {scratch.Path("missing.avi"), win::MCIERR_FILE_NOT_FOUND},
      {scratch.Write("text.avi", "no movie here"), win::MCIERR_INVALID_FILE},
      {scratch.Write("cut.avi", whole.substr(0, 300)), win::MCIERR_MOVIE_DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The first dump is taken while the box is open. Enter closes it at 600, and the second dump
    // and the shot show what is left.
    Run(Saver({c.path + ",0,0,128,5,0"}),
        DumpAt(500) + At(600, "key enter") + DumpAt(700) + ShotAt(700) + At(800, "end"));
    WindowDump box = Dump(500);
    ASSERT_EQ(box.windows.size(), 2u);
    // "#32770" is the window class of Windows dialogs, message boxes included. The box comes first
    // in the dump, with the saver's window after it.
    EXPECT_EQ(box.windows[0].className, "#32770");
    EXPECT_EQ(box.windows[0].title, "") << "an empty caption";
    ASSERT_FALSE(box.windows[0].children.empty());
    EXPECT_EQ(box.windows[0].children[0].text, ErrorText(c.error));
    WindowDump after = Dump(700);
    ASSERT_EQ(after.windows.size(), 1u);
    EXPECT_EQ(after.windows[0].className, "WindowScreenSaverClass");
    EXPECT_TRUE(after.windows[0].visible);
    EXPECT_EQ(NotBackground(Shot(700), kNavy), Box{}) << "only the background";
  }
}

// FFmpeg's libraries are opened with the first movie: where they cannot be, the movie's turn says
// so.
TEST_F(MovieRunTest, AMovieWithoutFfmpegsLibrariesSaysTheyAreMissing) {
  if (!RunWithoutFfmpeg(Saver({kMovies + "cinepak_160x120.avi,0,0,128,5,0"}),
                        DumpAt(500) + At(800, "end"))) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  WindowDump box = Dump(500);
  ASSERT_EQ(box.windows.size(), 2u);
  ASSERT_FALSE(box.windows[0].children.empty());
  EXPECT_EQ(box.windows[0].children[0].text, ErrorText(win::MCIERR_CANNOT_LOAD_DRIVER));
}

// After the box of a movie that cannot be played, the entry keeps its background for its seconds
// on screen, counted from the box's end, and then the list goes on: the key at 600 ms closes the
// box, and 2 seconds give way at 3600 ms.
TEST_F(MovieRunTest, AMovieThatCannotBePlayedGivesWayAfterItsSeconds) {
  std::string whole = ReadWholeFile(kMovies + "cinepak_160x120.avi");
  enum class Libraries { There, Hidden };
  struct Case {
    std::string movie;
    Libraries libraries;
  };
  const Case cases[] = {
      {scratch.Path("missing.avi"), Libraries::There},
      {scratch.Write("text.avi", "no movie here"), Libraries::There},
      {scratch.Write("cut.avi", whole.substr(0, 300)), Libraries::There},
      {kMovies + "cinepak_160x120.avi", Libraries::Hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie + (c.libraries == Libraries::Hidden ? " without FFmpeg" : ""));
    std::string saver = Saver({c.movie + ",0,0,128,2,0", PictureEntry(1)});
    std::string script =
        DumpAt(500) + At(600, "key enter") + ShotAt(3550) + ShotAt(3700) + At(3800, "end");
    if (c.libraries == Libraries::Hidden) {
      if (!RunWithoutFfmpeg(saver, script)) continue;
    } else {
      Run(saver, script);
    }
    EXPECT_EQ(Dump(500).windows.size(), 2u) << "the box";
    EXPECT_EQ(Shot(3550).At(0, 0), kNavy) << "the movie's turn";
    EXPECT_EQ(NotBackground(Shot(3550), kNavy), Box{}) << "only the background";
    EXPECT_EQ(Shot(3700).At(0, 0), kOlive) << "the picture's turn";
  }
}

// A list that comes round again does not stack the boxes: the missing movie's box comes on its
// first turn only. Its second turn starts at about 4300 ms, after the picture's two seconds.
TEST_F(MovieRunTest, AMovieThatCannotBeOpenedShowsItsBoxOnceInARun) {
  std::string saver = Saver({scratch.Path("missing.avi") + ",0,0,128,1,0", PictureEntry(1)});
  Run(saver, DumpAt(200) + At(300, "key enter") + ShotAt(3000) + DumpAt(5000) + ShotAt(5000) +
                 ShotAt(7000) + At(7100, "end"));
  EXPECT_EQ(Dump(200).windows.size(), 2u) << "the box of the first turn";
  EXPECT_EQ(Shot(3000).At(0, 0), kOlive) << "the picture's first turn";
  WindowDump second = Dump(5000);
  ASSERT_EQ(second.windows.size(), 1u) << "no box on the second turn";
  EXPECT_EQ(second.windows[0].className, "WindowScreenSaverClass");
  EXPECT_EQ(Shot(5000).At(0, 0), kNavy) << "the movie's second turn";
  EXPECT_EQ(Shot(7000).At(0, 0), kOlive) << "the picture's second turn";
}

// Without seconds on screen, or alone in its list, a movie that cannot be opened keeps the
// screen until the saver ends.
TEST_F(MovieRunTest, AMovieThatCannotBeOpenedStaysWithoutSecondsOrAnotherEntry) {
  const std::string missing = scratch.Path("missing.avi");
  const std::vector<std::string> lists[] = {
      {missing + ",0,0,128,0,0", PictureEntry(1)},
      {missing + ",0,0,128,1,0"},
  };
  for (const std::vector<std::string>& list : lists) {
    SCOPED_TRACE(list[0] + " in a list of " + std::to_string(list.size()));
    Run(Saver(list), At(300, "key enter") + ShotAt(6000) + DumpAt(6000) + At(6100, "end"));
    EXPECT_EQ(NotBackground(Shot(6000), kNavy), Box{}) << "the movie's background";
    EXPECT_EQ(DumpCounts(scratch.Read("dump-6000"))["timers"], 0) << "no seconds counted";
  }
}

// A movie whose every frame falls at time 0 (its rate patched to 10^9 frames a second), or one
// that opens but holds no frame (cut right after the start of its frame data), ends each
// playback at once; each still counts as one animation tick of the clock, so that the seconds
// are counted and the entry gives way after them, as any movie's does.
TEST_F(MovieRunTest, AMovieWithoutLengthGivesWayAfterItsSeconds) {
  std::string bytes = ReadWholeFile(kMovies + "cinepak_160x120.avi");
  std::size_t header = bytes.find("strh"), frames = bytes.find("movi");
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(frames, std::string::npos);
  std::string instant = bytes;
  constexpr std::uint32_t kRate = 1'000'000'000;
  constexpr std::size_t kRateAt = 8 + 24;  // dwRate in the stream header, after its chunk head
  std::memcpy(instant.data() + header + kRateAt, &kRate, sizeof kRate);
  struct Case {
    std::string movie;
    int seconds;
    int before, after;  // times in the movie's turn and in the next one
  };
  const Case cases[] = {
      {scratch.Write("instant.avi", instant), 0, 20, 150},
      {scratch.Write("instant.avi", instant), 2, 1950, 2200},
      {scratch.Write("frameless.avi", bytes.substr(0, frames + 4)), 2, 1950, 2200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie + " for " + std::to_string(c.seconds) + " s");
    std::string saver =
        Saver({c.movie + ",0,0,128," + std::to_string(c.seconds) + ",0", PictureEntry(1)});
    std::string script = ShotAt(c.before) + ShotAt(c.after) + At(c.after + 100, "end");
    RunOutcome o = RunProgram(scratch, saver, {"/s"}, script, {}, std::chrono::seconds(60));
    ASSERT_EQ(o.exitCode, 3) << "the script's end comes; " << o.errors;
    EXPECT_EQ(Shot(c.before).At(0, 0), kNavy) << "the movie's turn";
    EXPECT_EQ(Shot(c.after).At(0, 0), kOlive) << "the picture's turn";
  }
}

// Two movies take turns, four seconds a round: a turn leaves no object behind.
TEST_F(MovieRunTest, MovieTurnsLeaveNothingBehind) {
  // The dumps are 8000 ms apart, exactly two rounds, so both fall one second into the first
  // movie's turn and the same objects should be alive.
  Run(Saver(
          {kMovies + "cinepak_160x120.avi,0,0,128,0,0", kMovies + "mjpeg_320x240.avi,0,0,128,0,0"}),
      DumpAt(1000) + DumpAt(9000) + At(9100, "end"));
  std::map<std::string, long> first = DumpCounts(scratch.Read("dump-1000")),
                              third = DumpCounts(scratch.Read("dump-9000"));
  // Two empty maps would be equal too, and the comparison would then prove nothing.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, third);
}

TEST_F(MovieRunTest, MovingTheMouseOverTheMovieEndsTheSaver) {
  // All three positions lie inside the movie's box, {240, 180, 400, 300}, so the moves happen over
  // its window. Exit code 0 instead of 3 shows that they ended the saver before the script did at
  // 5000.
  Run(Saver({kMovies + "cinepak_160x120.avi,0,0,128,0,0"}),
      At(500, "move 320 240") + At(600, "move 330 250") + At(700, "move 340 260") + At(5000, "end"),
      0);
}

// A movie stored inside the saver plays from its temporary copy, which is gone after the run.
TEST_F(MovieRunTest, AStoredMoviePlaysFromATemporaryFileDeletedAfterTheRun) {
  std::string movie = scratch.Write("stored.avi", ReadWholeFile(kMovies + "cinepak_160x120.avi"));
  std::string saver = Saver({movie + ",0,0,128,0,0", PictureEntry(1)}, Store::Yes);
  // With the original gone, the movie can only come from the bytes inside the saver.
  std::filesystem::remove(movie);
  // The folder must exist before the run, as TMPDIR points the temporary copy there. It holds
  // nothing else, so being empty afterwards means the copy was deleted.
  std::filesystem::create_directory(scratch.Path("tmp"));
  // The movie comes up twice before the key.
  Run(saver, ShotAt(1000) + At(9000, "key escape"), 0, {"TMPDIR=" + scratch.Path("tmp")});
  EXPECT_EQ(NotBackground(Shot(1000), kNavy), Centred(160, 120));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("tmp")));
}

}  // namespace
