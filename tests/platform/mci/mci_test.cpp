// The avivideo device on the headless screen and the virtual clock: every corpus movie opens,
// tells its size, plays to its end and notifies once, and again after a rewind; bad files and
// commands get their error codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/mci/internal/movie_decoder.h"
#include "platform/mci/mci.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using vistrel::testing::ReadWholeFile;
using vistrel::testing::ScratchDirectory;
using vistrel_test::HeadlessScreenTest;

// VISTREL_CORPUS_DIR has to be a string literal, as it is joined with "/avi/" at compile time; the
// closing slash lets tests append a bare file name.
const std::string kMovies = VISTREL_CORPUS_DIR "/avi/";

// What one MM_MCINOTIFY message carried, with the clock's reading when it arrived: wParam is kept
// as the code and lParam as the device id.
struct Notification {
  win::DWORD atMs = 0;
  win::WPARAM code = 0;
  win::LPARAM device = 0;
};

// The window procedure is a plain function that cannot reach the fixture, so the list is a static.
// It outlives a test, which is why SetUp clears it.
std::vector<Notification>& Notifications() {
  static std::vector<Notification> seen;
  return seen;
}

// The tick count is taken when the message is delivered, so a late notification shows up as a
// wrong atMs in the tests that compare it exactly.
win::LRESULT ReceiverProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                          win::LPARAM lParam) {
  if (message == win::MM_MCINOTIFY) {
    Notifications().push_back({win::GetTickCount(), wParam, lParam});
    return 0;
  }
  return win::DefWindowProc(hwnd, message, wParam, lParam);
}

// The screen's pixels inside the window, read through its device context.
std::vector<std::uint32_t> Pixels(win::HWND window, int width, int height) {
  std::vector<std::uint32_t> pixels;
  win::HDC hdc = win::GetDC(window);
  // Rows are read top to bottom, so pixel (x, y) stands at y * width + x and the last width
  // entries are the bottom row.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(win::GetPixel(hdc, x, y));
  }
  win::ReleaseDC(window, hdc);
  return pixels;
}

// A window filled with a single colour gives 1, so the tests' demand for more than 4 tells a drawn
// picture from a blank one.
std::size_t ColourCount(const std::vector<std::uint32_t>& pixels) {
  return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

class MovieDeviceTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    Notifications().clear();
    win::WNDCLASS c;
    c.lpfnWndProc = ReceiverProc;
    c.lpszClassName = "Receiver";
    ASSERT_TRUE(win::RegisterClass(&c));
    RegisterProbes();
  }

  // A visible window of the movie's size to play in.
  win::HWND Window(int width = 320, int height = 240, int x = 0) {
    // A popup has no frame, so the size asked for is the area the movie plays in. The x offset
    // keeps two windows apart: one 160 wide at 0 ends before one at 200.
    return win::CreateWindowEx(0, "Receiver", "", win::WS_POPUP | win::WS_VISIBLE, x, 0, width,
                               height, win::HWND{}, 0, 0, nullptr);
  }

  // The flags tell which fields of the block count. The id is written back whatever the result, so
  // after a failed open the caller's variable holds what the block held. The path's characters are
  // borrowed for the call alone, which lets callers pass a temporary string.
  win::MCIERROR Open(const std::string& path, win::HWND parent, win::MCIDEVICEID* id) {
    win::MCI_ANIM_OPEN_PARMS open;
    open.lpstrDeviceType = "avivideo";
    open.lpstrElementName = path.c_str();
    open.dwStyle = win::WS_CHILD | win::WS_VISIBLE;
    open.hWndParent = parent;
    win::MCIERROR result =
        win::mciSendCommand(0, win::MCI_OPEN,
                            win::MCI_OPEN_TYPE | win::MCI_OPEN_ELEMENT | win::MCI_ANIM_OPEN_WS |
                                win::MCI_ANIM_OPEN_PARENT,
                            &open);
    *id = open.wDeviceID;
    return result;
  }

  // MCI_NOTIFY is given without MCI_WAIT, so the caller goes on at once and must run the message
  // loop for the movie to advance. The window to be notified travels as a number in dwCallback.
  win::MCIERROR Play(win::MCIDEVICEID id, win::HWND notify) {
    win::MCI_PLAY_PARMS play;
    play.dwCallback = static_cast<win::DWORD>(win::HandleParam(notify));
    return win::mciSendCommand(id, win::MCI_PLAY, win::MCI_NOTIFY, &play);
  }

  // No MCI_NOTIFY is asked for here, so a rewind is not meant to add to Notifications. With
  // MCI_SEEK_TO_START the block needs no target position.
  win::MCIERROR Rewind(win::MCIDEVICEID id) {
    win::MCI_SEEK_PARMS seek;
    return win::mciSendCommand(id, win::MCI_SEEK, win::MCI_SEEK_TO_START, &seek);
  }

  // Runs the message loop on the virtual clock until the count of notifications is reached,
  // then on until ms later (nothing more may come meanwhile).
  void RunUntilNotified(std::size_t count, win::DWORD thenMs = 0) {
    // The step limit turns a notification that never comes into a failed count in the caller
    // instead of an endless loop. The count is read again after Pump so that no further wait
    // follows the last notification.
    for (int steps = 0; Notifications().size() < count && steps < 100000; ++steps) {
      Pump();
      if (Notifications().size() < count) platform::WaitForWork();
    }
    if (thenMs == 0) return;
    bool done = false;
    // The callback sets a local by reference, which is sound because the loop below does not leave
    // before the callback has run. For a movie that ends at 2000 ms, a thenMs of 1500 keeps the
    // loop going until 3500 ms.
    AtTime(win::GetTickCount() + thenMs, [&] { done = true; });
    while (!done) {
      Pump();
      if (!done) platform::WaitForWork();
    }
  }
  // Runs the message loop until the virtual clock reaches ms.
  void RunUntil(win::DWORD ms) {
    // The time is absolute, unlike thenMs above, so callers that measure from a play add their
    // start time themselves.
    bool done = false;
    AtTime(ms, [&] { done = true; });
    while (!done) {
      Pump();
      if (!done) platform::WaitForWork();
    }
  }

  // As a member it is destroyed after TearDown, so the files a test wrote are still there when the
  // devices opened on them are reset.
  ScratchDirectory scratch;
};

// What a movie must report and do: its source size, and the exact time from Play to its
// notification.
struct CorpusMovie {
  const char* file;
  int width;
  int height;
  win::DWORD lengthMs;
};

// The part of a file name before its first dot becomes the test's name, so it must be unique here
// and hold only letters, digits and underscores.
const CorpusMovie kCorpus[] = {
    {"cinepak_160x120.avi", 160, 120, 2000},
    {"cinepak_320x240_pcm16.avi", 320, 240, 2000},
    {"msvideo1_160x120.avi", 160, 120, 3000},
    {"msvideo1_320x240_pcm8.avi", 320, 240, 5000},
    {"raw_bgr24_160x120_bottomup.avi", 160, 120, 1000},
    {"raw_bgr24_160x120_topdown.avi", 160, 120, 1000},
    {"raw_pal8_160x120_bottomup.avi", 160, 120, 1000},
    {"mjpeg_320x240.avi", 320, 240, 2000},
    {"xvid_320x240_bframes.avi", 320, 240, 5000},
};

// Each TEST_P below runs once per row of kCorpus: three tests over nine movies make 27.
class CorpusMovieTest : public MovieDeviceTest,
                        public ::testing::WithParamInterface<CorpusMovie> {};

// The end comes at the movie's length exactly (the frames a decoder holds back are drained),
// once; the rewound movie plays again from the start and shows the same frames, in colour.
TEST_P(CorpusMovieTest, PlaysToItsEndNotifiesOnceAndAgainAfterARewind) {
  const CorpusMovie& movie = GetParam();
  // The window has the movie's own size, so the picture is shown without scaling.
  win::HWND window = Window(movie.width, movie.height);
  win::MCIDEVICEID id = 0;
  ASSERT_EQ(Open(kMovies + movie.file, window, &id), 0u);
  EXPECT_NE(id, 0u);

  win::MCI_ANIM_RECT_PARMS where;
  ASSERT_EQ(
      win::mciSendCommand(id, win::MCI_WHERE, win::MCI_WAIT | win::MCI_ANIM_WHERE_SOURCE, &where),
      0u);
  EXPECT_EQ(where.rc.left, 0);
  EXPECT_EQ(where.rc.top, 0);
  EXPECT_EQ(where.rc.right, movie.width);
  EXPECT_EQ(where.rc.bottom, movie.height);

  std::vector<std::vector<std::uint32_t>> middles;
  // The list is not cleared between plays, so the play's number is also the total of notifications
  // expected after it.
  for (std::size_t play = 1; play <= 2; ++play) {
    SCOPED_TRACE("play " + std::to_string(play));
    if (play == 2) {
      ASSERT_EQ(Rewind(id), 0u);
    }
    // Read after the rewind and right before Play, so the times below count from the start of this
    // play.
    win::DWORD start = win::GetTickCount();
    ASSERT_EQ(Play(id, window), 0u);
    // The extra 10 ms moves the sample off the exact midpoint, where a frame may just be due. A
    // 2000 ms movie is sampled 1010 ms after its start.
    RunUntil(start + movie.lengthMs / 2 + 10);
    middles.push_back(Pixels(window, movie.width, movie.height));
    // Running on for 1500 ms gives a wrongly repeated notification time to arrive, and the next
    // line would then find one too many.
    RunUntilNotified(play, 1500);
    ASSERT_EQ(Notifications().size(), play);
    EXPECT_EQ(Notifications().back().atMs, start + movie.lengthMs);
    EXPECT_EQ(Notifications().back().code, win::MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Notifications().back().device, static_cast<win::LPARAM>(id));
  }
  // Two blank windows would also be equal, so the colours are counted before the plays are
  // compared.
  EXPECT_GT(ColourCount(middles[0]), 4u) << "the frame is drawn in its colours";
  EXPECT_EQ(middles[0], middles[1]) << "the same frame at the same time of both plays";
  EXPECT_EQ(win::mciSendCommand(id, win::MCI_CLOSE, 0, nullptr), 0u);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMovieTest, ::testing::ValuesIn(kCorpus),
                         [](const auto& info) {
                           // Test names may not contain a dot, so "cinepak_160x120.avi" becomes
                           // "cinepak_160x120".
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// A frame at its own size goes through the device's own loops for the old packed formats, a
// doubled one through the general converter: each pixel of the one has the colour of its 2 x 2
// block in the other, but for the low bits that 5-bit colours and YUV leave to each converter.
TEST_P(CorpusMovieTest, AFrameAtItsSizeHasTheColoursOfTheScaledOne) {
  const CorpusMovie& movie = GetParam();
  auto decoder = platform::mci::VideoDecoder::Open(kMovies + movie.file);
  ASSERT_TRUE(decoder);
  // Three frames are taken but just the third is rendered, so both renders below start from the
  // same decoder state.
  for (int frame = 0; frame < 3; ++frame)
    (*decoder)->TakeNextFrame();
  int w = movie.width, h = movie.height;
  // Both buffers are packed without gaps, the last argument of Render being the row length in
  // pixels. At 160 x 120 they hold 19200 and 76800 pixels.
  std::vector<std::uint32_t> own(static_cast<std::size_t>(w * h)),
      doubled(static_cast<std::size_t>(4 * w * h));
  (*decoder)->Render(own.data(), w, h, w);
  (*decoder)->Render(doubled.data(), 2 * w, 2 * h, 2 * w);
  // Compares the three low bytes one by one and ignores the top one. A difference of 8 is one step
  // of a 5-bit colour: 16 against 24 passes, 16 against 25 does not.
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
      if (d > 8 || d < -8) return false;
    }
    return true;
  };
  int agreeing = 0;
  // The lower right pixel of the 2 x 2 block stands for the block. With w = 160, own pixel (1, 0)
  // is compared with index 1 * 320 + 3 = 323, which is column 3 of row 1.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      agreeing += near(own[static_cast<std::size_t>(y * w + x)],
                       doubled[static_cast<std::size_t>((2 * y + 1) * 2 * w + 2 * x + 1)]);
  }
  // Counting first gives one failure with the number of matching pixels, not one failure per
  // pixel.
  EXPECT_EQ(agreeing, w * h);
}

// Each frame is converted only where its source changed since the frame rendered before, but
// the whole picture is written every time: played through twice, with a rewind, each frame comes
// out as a decoder that renders it first comes out, over whatever the pixels held before.
TEST_P(CorpusMovieTest, EveryFrameRenderedInTurnIsTheFrameRenderedAfresh) {
  const CorpusMovie& movie = GetParam();
  // This decoder stays open through both plays, so what it remembers of the frame before is
  // carried from render to render and across the rewind.
  auto playing = platform::mci::VideoDecoder::Open(kMovies + movie.file);
  ASSERT_TRUE(playing);
  const std::size_t size = static_cast<std::size_t>(movie.width * movie.height);
  std::vector<std::uint32_t> pixels(size), afresh(size);
  int checked = 0;
  for (int play = 1; play <= 2; ++play) {
    if (play == 2) {
      ASSERT_TRUE((*playing)->Rewind());
    }
    // The first play leaves the decoder at its end, so without the rewind the second would run no
    // turns at all.
    for (int frame = 0; (*playing)->NextFrameMs(); ++frame) {
      (*playing)->TakeNextFrame();
      // A pixel that Render leaves unwritten keeps this pattern and so differs from the fresh
      // picture.
      std::fill(pixels.begin(), pixels.end(), 0xDEADBEEFu);
      (*playing)->Render(pixels.data(), movie.width, movie.height, movie.width);
      // Every frame is rendered above, but frames 4, 13, 22 and so on are compared, since each
      // comparison decodes the movie again from its start.
      if (frame % 9 != 4) continue;
      auto fresh = platform::mci::VideoDecoder::Open(kMovies + movie.file);
      ASSERT_TRUE(fresh);
      // Frame numbers count from 0, so reaching frame 4 takes five calls. The one render that
      // follows is this decoder's first.
      for (int i = 0; i <= frame; ++i)
        (*fresh)->TakeNextFrame();
      (*fresh)->Render(afresh.data(), movie.width, movie.height, movie.width);
      ASSERT_EQ(pixels, afresh) << "frame " << frame << " of play " << play;
      ++checked;
    }
  }
  // A movie of fewer than five frames would compare nothing, and the test must not pass on that.
  EXPECT_GT(checked, 0);
}

TEST_F(MovieDeviceTest, BottomUpAndTopDownRowsShowTheSamePicture) {
  win::HWND bottomUp = Window(160, 120, 0), topDown = Window(160, 120, 200);
  win::MCIDEVICEID a = 0, b = 0;
  ASSERT_EQ(Open(kMovies + "raw_bgr24_160x120_bottomup.avi", bottomUp, &a), 0u);
  ASSERT_EQ(Open(kMovies + "raw_bgr24_160x120_topdown.avi", topDown, &b), 0u);
  ASSERT_EQ(Play(a, bottomUp), 0u);
  ASSERT_EQ(Play(b, topDown), 0u);
  // Both plays were started before the loop ran, so the two windows are sampled at the same moment
  // of their movies.
  RunUntil(500);
  EXPECT_EQ(Pixels(bottomUp, 160, 120), Pixels(topDown, 160, 120));
  // The source picture has its colour bars in the top half.
  EXPECT_GT(ColourCount(Pixels(topDown, 160, 60)), 4u);
}

TEST_F(MovieDeviceTest, TheFrameFillsTheWindowItPlaysIn) {
  win::HWND window = Window(320, 240);
  win::MCIDEVICEID id = 0;
  ASSERT_EQ(Open(kMovies + "cinepak_160x120.avi", window, &id), 0u);
  ASSERT_EQ(Play(id, window), 0u);
  RunUntil(1000);
  // The last 320 entries are the bottom row, y = 239. A 160 x 120 picture drawn unscaled at the
  // top would leave that row in one colour.
  std::vector<std::uint32_t> pixels = Pixels(window, 320, 240);
  // Each corner of the doubled frame is the source's corner colour, not the window's black.
  EXPECT_GT(ColourCount(std::vector<std::uint32_t>(pixels.end() - 320, pixels.end())), 4u);
}

// A movie whose end is cut off, or whose middle is overwritten, plays what can be read and ends
// as at its end.
TEST_F(MovieDeviceTest, DamagedMoviesPlayWhatCanBeReadAndNotify) {
  std::string whole = ReadWholeFile(kMovies + "xvid_320x240_bframes.avi");
  ASSERT_FALSE(whole.empty());
  std::string scrambled = whole;
  // One byte in seven is replaced between a third and a half of the file, so its head stays whole
  // and the open can succeed. The values follow from the index, so the damage is the same on each
  // run: index 100 gets 3100 mod 256 = 28.
  for (std::size_t i = scrambled.size() / 3; i < scrambled.size() / 2; i += 7)
    scrambled[i] = static_cast<char>(i * 31);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", whole.substr(0, whole.size() * 6 / 10)},
      {"scrambled", scrambled},
  };
  // Notifications pile up over both cases: one after the first, two after the second.
  std::size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::HWND window = Window();
    win::MCIDEVICEID id = 0;
    ASSERT_EQ(Open(scratch.Write(std::string(c.name) + ".avi", c.bytes), window, &id), 0u);
    win::DWORD start = win::GetTickCount();
    ASSERT_EQ(Play(id, window), 0u);
    RunUntilNotified(++expected, 1000);
    ASSERT_EQ(Notifications().size(), expected);
    // The end must come after the start but no later than 5000 ms, the length of the undamaged
    // movie in kCorpus.
    EXPECT_GT(Notifications().back().atMs, start);
    EXPECT_LE(Notifications().back().atMs, start + 5000);
  }
}

TEST_F(MovieDeviceTest, FilesThatAreNoPlayableMovieFailTheirOpen) {
  std::string whole = ReadWholeFile(kMovies + "cinepak_160x120.avi");
  struct Case {
    const char* name;
    std::string path;
    win::MCIERROR error;
  };
  // The codes part three kinds of failure: what is not a movie at all is an invalid file, a movie
  // that breaks off within its first 200 bytes is damaged, and one with sound alone has no video.
  const Case cases[] = {
      {"missing", scratch.Path("none.avi"), win::MCIERR_FILE_NOT_FOUND},
      {"a folder", scratch.Root(), win::MCIERR_INVALID_FILE},
      {"a picture", VISTREL_CORPUS_DIR "/im/pal4_100x80.bmp", win::MCIERR_INVALID_FILE},
      {"text", scratch.Write("text.avi", "not a movie at all\n"), win::MCIERR_INVALID_FILE},
      {"empty", scratch.Write("empty.avi", ""), win::MCIERR_INVALID_FILE},
      {"header cut", scratch.Write("cut.avi", whole.substr(0, 200)), win::MCIERR_MOVIE_DAMAGED},
      {"sound only", kMovies + "sound_only_pcm8.avi", win::MCIERR_MOVIE_NO_VIDEO},
  };
  win::HWND window = Window();
  for (const Case& c : cases) {
    win::MCIDEVICEID id = 0;
    EXPECT_EQ(Open(c.path, window, &id), c.error) << c.name;
  }
}

// A movie whose headers claim a frame larger than any screen is damaged: it is refused before
// any decoder is opened, and nothing of its size is allocated. Each field that gives the frame's
// size is patched in a copy of a good movie: the main header's (avih), the stream's rectangle
// (strh) and its picture format (strf).
TEST_F(MovieDeviceTest, AMovieClaimingAnAbsurdFrameSizeIsDamaged) {
  const std::string whole = ReadWholeFile(kMovies + "msvideo1_160x120.avi");
  ASSERT_FALSE(whole.empty());
  // The offset of a field inside the data of the first chunk with the id.
  auto field = [&](const char* chunk, std::size_t offset) {
    std::size_t at = whole.find(chunk);
    EXPECT_NE(at, std::string::npos) << chunk;
    return at + 8 + offset;
  };
  struct Patch {
    std::size_t at;
    std::uint32_t value;
    int bytes;
  };
  auto patched = [&](const std::vector<Patch>& patches) {
    std::string bytes = whole;
    for (const Patch& p : patches) {
      for (int i = 0; i < p.bytes; ++i)
        bytes[p.at + static_cast<std::size_t>(i)] = static_cast<char>(p.value >> (8 * i) & 0xFF);
    }
    return bytes;
  };
  const std::size_t strfWidth = field("strf", 4), strfHeight = field("strf", 8);
  const std::size_t avihWidth = field("avih", 32), avihHeight = field("avih", 36);
  const std::size_t rcRight = field("strh", 52), rcBottom = field("strh", 54);
  struct Case {
    const char* name;
    std::vector<Patch> patches;
  };
  const Case cases[] = {
      {"strf 2130706592 x 2130706552", {{strfWidth, 2130706592u, 4}, {strfHeight, 2130706552u, 4}}},
      {"strf 40000 x 40000", {{strfWidth, 40000, 4}, {strfHeight, 40000, 4}}},
      {"strf one wider than the largest", {{strfWidth, 4097, 4}}},
      {"strf 5000 rows top-down", {{strfHeight, static_cast<std::uint32_t>(-5000), 4}}},
      {"strf a negative width", {{strfWidth, static_cast<std::uint32_t>(-160), 4}}},
      {"avih 2130706592 x 2130706552", {{avihWidth, 2130706592u, 4}, {avihHeight, 2130706552u, 4}}},
      {"avih 4294967295 wide", {{avihWidth, 0xFFFFFFFFu, 4}}},
      {"strh rectangle 32000 x 32000", {{rcRight, 32000, 2}, {rcBottom, 32000, 2}}},
  };
  win::HWND window = Window();
  for (const Case& c : cases) {
    win::MCIDEVICEID id = 0;
    EXPECT_EQ(Open(scratch.Write("absurd.avi", patched(c.patches)), window, &id),
              win::MCIERR_MOVIE_DAMAGED)
        << c.name;
    EXPECT_FALSE(platform::mci::SoundDecoder::Open(scratch.Path("absurd.avi"))) << c.name;
  }
  win::MCIDEVICEID id = 0;
  EXPECT_EQ(Open(scratch.Write("good.avi", patched({})), window, &id), 0u) << "the copy unpatched";
}

TEST_F(MovieDeviceTest, CommandsAndFlagsItDoesNotTakeGetAnErrorCode) {
  win::HWND window = Window();
  win::MCIDEVICEID id = 0;
  // With a device really open, the play, stop and where cases fail for their command or flags and
  // not for a bad id.
  ASSERT_EQ(Open(kMovies + "cinepak_160x120.avi", window, &id), 0u);
  win::MCI_ANIM_OPEN_PARMS other;
  other.lpstrDeviceType = "waveaudio";
  other.lpstrElementName = "x.wav";
  other.hWndParent = window;
  // The block names a file this test never creates, so the expected window error also shows that
  // the parent is checked before the file is looked for.
  win::MCI_ANIM_OPEN_PARMS noParent;
  noParent.lpstrDeviceType = "avivideo";
  noParent.lpstrElementName = "x.avi";
  win::MCI_PLAY_PARMS play;
  win::MCI_ANIM_RECT_PARMS where;
  constexpr win::DWORD kOpen = win::MCI_OPEN_TYPE | win::MCI_OPEN_ELEMENT;
  struct Case {
    const char* name;
    // The call is held back until the loop runs it, so its result is reported under its case's
    // name. The blocks are captured by reference and must outlive the table.
    std::function<win::MCIERROR()> send;
    win::MCIERROR error;
  };
  const Case cases[] = {
      {"another device type", [&] { return win::mciSendCommand(0, win::MCI_OPEN, kOpen, &other); },
       win::MCIERR_INVALID_DEVICE_NAME},
      {"no parent window", [&] { return win::mciSendCommand(0, win::MCI_OPEN, kOpen, &noParent); },
       win::MCIERR_MOVIE_WINDOW},
      {"open without a block",
       [&] { return win::mciSendCommand(0, win::MCI_OPEN, kOpen, nullptr); },
       win::MCIERR_NULL_PARAMETER_BLOCK},
      {"play from a frame (MCI_FROM)",
       [&] { return win::mciSendCommand(id, win::MCI_PLAY, 0x4, &play); },
       win::MCIERR_UNRECOGNIZED_KEYWORD},
      {"stop", [&] { return win::mciSendCommand(id, 0x0808, 0, nullptr); },
       win::MCIERR_UNRECOGNIZED_COMMAND},
      {"where without a rectangle named",
       [&] { return win::mciSendCommand(id, win::MCI_WHERE, win::MCI_WAIT, &where); },
       win::MCIERR_MISSING_PARAMETER},
      {"close before any open", [&] { return win::mciSendCommand(0, win::MCI_CLOSE, 0, nullptr); },
       win::MCIERR_INVALID_DEVICE_ID},
      {"play on no device", [&] { return win::mciSendCommand(id + 1, win::MCI_PLAY, 0, &play); },
       win::MCIERR_INVALID_DEVICE_ID},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.send(), c.error) << c.name;
  EXPECT_EQ(win::mciSendCommand(id, win::MCI_CLOSE, 0, nullptr), 0u);
  // The first close must give up the id, so the second is answered like any unknown device.
  EXPECT_EQ(win::mciSendCommand(id, win::MCI_CLOSE, 0, nullptr), win::MCIERR_INVALID_DEVICE_ID)
      << "closed once";
}

TEST_F(MovieDeviceTest, EveryErrorItReturnsHasATextOfItsOwn) {
  // 0, the code for success, is listed too and needs a text that differs from the errors' texts.
  const win::MCIERROR codes[] = {
      0,
      win::MCIERR_INVALID_DEVICE_ID,
      win::MCIERR_UNRECOGNIZED_KEYWORD,
      win::MCIERR_UNRECOGNIZED_COMMAND,
      win::MCIERR_INVALID_DEVICE_NAME,
      win::MCIERR_OUT_OF_MEMORY,
      win::MCIERR_MISSING_PARAMETER,
      win::MCIERR_FILE_NOT_FOUND,
      win::MCIERR_DEVICE_TYPE_REQUIRED,
      win::MCIERR_INVALID_FILE,
      win::MCIERR_NULL_PARAMETER_BLOCK,
      win::MCIERR_FILENAME_REQUIRED,
      win::MCIERR_MOVIE_DAMAGED,
      win::MCIERR_MOVIE_NO_VIDEO,
      win::MCIERR_MOVIE_UNSUPPORTED_CODEC,
      win::MCIERR_MOVIE_WINDOW,
  };
  // Equal texts fall together in the set, so its size matches the number of codes only if no two
  // share one. Texts are compared as cut to 99 characters by the buffer below.
  std::set<std::string> texts;
  for (win::MCIERROR code : codes) {
    char text[100];
    EXPECT_TRUE(win::mciGetErrorString(code, text, sizeof text)) << code;
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), std::size(codes));
  char small[8];
  // An unknown code returns false but still fills the buffer: 7 characters and the closing zero
  // fit in 8 bytes.
  EXPECT_FALSE(win::mciGetErrorString(9999, small, sizeof small));
  EXPECT_EQ(std::string(small).size(), 7u) << "cut to the buffer";
}

}  // namespace
