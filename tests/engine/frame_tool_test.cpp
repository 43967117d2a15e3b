// vistrel-tool frames end to end: the real loader and builder on a picture of the corpus,
// its frames checked pixel by pixel.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/engine/test_picture.h"
#include "tests/saver/program_run.h"

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = VISTREL_CORPUS_DIR "/im";

// Copies the four bytes instead of casting the pointer, since offsets such as 10, 18 and 22 need
// not be aligned for a 32-bit read. The value is in the machine's own byte order, so it is right
// on a little-endian machine. Nothing checks the length: at + 4 must not exceed the size of bytes.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// An 8-bit .BMP file: its colour table and its pixel (c, r), 1-based from the bottom left.
struct Bitmap8 {
  // The argument is moved into bytes before the body runs, so the fields are read from bytes and
  // no longer from file. The file must hold at least its first 26 bytes, and its height must be
  // positive, which means that the bottom row is stored first.
  explicit Bitmap8(std::string file) : bytes(std::move(file)) {
    width = static_cast<int>(Le32(bytes, 18));
    height = static_cast<int>(Le32(bytes, 22));
    offBits = Le32(bytes, 10);
    // Rows are padded to a multiple of four bytes: a width of 13 gives 16, a width of 100 stays
    // 100.
    stride = (width + 3) / 4 * 4;
  }
  std::uint8_t Pixel(int c, int r) const {
    // The checked at() throws for a place past the end, so a frame that was cut short fails its
    // test instead of giving stray bytes.
    return static_cast<std::uint8_t>(bytes.at(offBits + (r - 1) * stride + (c - 1)));
  }
  // The nearest colour table entry, the lowest on a tie.
  int Nearest(int red, int green, int blue) const {
    int best = 0;
    // -1 stands for no entry compared yet, so entry 0 is taken whatever its distance.
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
      // The table starts at 54, after the 14-byte file header and the 40-byte info header. Its
      // entries are four bytes in the order blue, green, red, unused, which is why red is q[2].
      // All 256 entries are read, so the file must have a full table.
      const auto* q = reinterpret_cast<const std::uint8_t*>(bytes.data() + 54 + 4 * i);
      const long d = (q[2] - red) * (q[2] - red) + (q[1] - green) * (q[1] - green) +
                     (q[0] - blue) * (q[0] - blue);
      if (bestDistance < 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }
  std::string bytes;
  int width = 0, height = 0, stride = 0;
  std::uint32_t offBits = 0;
};

class FramesToolTest : public ::testing::Test {
 protected:
  ToolRun Run(std::vector<std::string> args) { return RunTool(io, std::move(args)); }
  std::string Out() const { return out.Root(); }
  std::string Written(const std::string& name) const { return out.Read(name); }

  // Inputs that a test makes go into io and frames go into out, so counting the entries of out, or
  // expecting it to be empty, sees just what the tool wrote.
  ScratchDirectory io;
  ScratchDirectory out;
};

TEST_F(FramesToolTest, WritesEveryFrameOfTheChosenEffectsAsTheBuilderLeftThem) {
  const std::string picture = (kCorpus / "pal8_100x80.bmp").string();
  const Bitmap8 original(ReadWholeFile(picture));
  // The loops below are written for 100 columns, so any other picture stops the test here.
  ASSERT_EQ(original.width, 100) << "the corpus is at " << kCorpus;
  const ToolRun run = Run(
      {"frames", picture, "--out", Out(), "--effects", "wipe,dropout", "--background", "0,0,255"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Out()))
    names.push_back(entry.path().filename().string());
  // Two effects of 16 frames make 32 files. With the check of each name below, the count shows
  // that nothing else was written.
  EXPECT_EQ(names.size(), 32u);
  for (const char* effect : {"wipe", "dropout"}) {
    for (int f = 1; f <= 16; ++f)
      EXPECT_TRUE(
          fs::exists(fs::path(Out()) / (std::string(effect) + "-" + std::to_string(f) + ".bmp")));
  }

  // Frame 1 is the picture itself; frames 10 to 16 repeat 8 down to 2.
  EXPECT_EQ(Written("wipe-1.bmp").substr(14), original.bytes.substr(14));
  for (int f = 10; f <= 16; ++f) {
    EXPECT_EQ(Written("wipe-" + std::to_string(f) + ".bmp"),
              Written("wipe-" + std::to_string(18 - f) + ".bmp"));
  }

  // The background is given as a colour, but an 8-bit frame holds indices, so the test works out
  // for itself which entry comes nearest to pure blue.
  const int background = original.Nearest(0, 0, 255);
  // Wipe, frame 2: 100 div 7 = 14 > x clears columns 1 to 13.
  const Bitmap8 wipe(Written("wipe-2.bmp"));
  ASSERT_EQ(wipe.bytes.size(), original.bytes.size());
  // The info header (40 bytes) and the colour table (256 entries of 4 bytes) must be unchanged,
  // otherwise comparing bare indices below would say nothing about the colours.
  EXPECT_EQ(wipe.bytes.substr(14, 40 + 1024), original.bytes.substr(14, 40 + 1024));
  for (int r = 1; r <= 80; ++r) {
    for (int c = 1; c <= 100; ++c)
      ASSERT_EQ(wipe.Pixel(c, r), c <= 13 ? background : original.Pixel(c, r)) << c << "," << r;
  }
  // DropOut, frame 2: everything 10 rows down, the top 10 rows background.
  const Bitmap8 drop(Written("dropout-2.bmp"));
  for (int r = 1; r <= 80; ++r) {
    // The source row is looked up just for rows up to 70, so the highest one read is 80, the top
    // row of the picture.
    for (int c = 1; c <= 100; ++c)
      ASSERT_EQ(drop.Pixel(c, r), r > 70 ? background : original.Pixel(c, r + 10)) << c << "," << r;
  }
  // By frame 9 the rows have dropped by the whole height of 80, so no source row is left to show.
  const Bitmap8 last(Written("dropout-9.bmp"));
  for (int r = 1; r <= 80; ++r) {
    for (int c = 1; c <= 100; ++c)
      ASSERT_EQ(last.Pixel(c, r), background);
  }
}

TEST_F(FramesToolTest, ASeedFixesFadeOut) {
  const std::string picture = (kCorpus / "rgb24_13x7.bmp").string();
  // The second run writes to a folder of its own, so that it can't overwrite the frames it is
  // compared with.
  ScratchDirectory again;
  ASSERT_EQ(
      Run({"frames", picture, "--out", Out(), "--effects", "fadeout", "--seed", "7"}).exitCode, 0);
  ASSERT_EQ(Run({"frames", picture, "--out", again.Root(), "--effects", "fadeout", "--seed", "7"})
                .exitCode,
            0);
  for (int f = 1; f <= 16; ++f) {
    const std::string name = "fadeout-" + std::to_string(f) + ".bmp";
    // Two empty files would compare equal, so each frame must first be shown to hold something.
    EXPECT_FALSE(Written(name).empty());
    EXPECT_EQ(Written(name), again.Read(name)) << name;
  }
  // Without a visible change from frame 1, equal runs would prove nothing about the random draws.
  EXPECT_NE(Written("fadeout-2.bmp"), Written("fadeout-1.bmp"));
}

TEST_F(FramesToolTest, WhatFollowsThePictureInItsFileIsNotWritten) {
  const std::string original = ReadWholeFile((kCorpus / "pal8_13x7.bmp").string());
  const std::string picture = io.Write("tail.bmp", original);
  // Makes the file 1 MiB longer, filled with zero bytes, while its headers still describe the
  // picture alone.
  ASSERT_EQ(::truncate(picture.c_str(), static_cast<off_t>(original.size()) + (1 << 20)), 0);
  ASSERT_EQ(Run({"frames", picture, "--out", Out(), "--effects", "wipe"}).exitCode, 0);
  // The whole file is compared here, its first 14 bytes included, so the file header must not
  // reflect the added tail either.
  EXPECT_EQ(Written("wipe-1.bmp"), original);
  for (int f = 2; f <= 16; ++f)
    EXPECT_EQ(Written("wipe-" + std::to_string(f) + ".bmp").size(), original.size()) << f;
}

TEST_F(FramesToolTest, APictureThatCannotBeShownGetsTheSaversNotice) {
  struct Case {
    std::string picture;
    std::string message;
  };
  const std::string missing = io.Path("missing.bmp");
  const std::string fifo = io.Path("pipe.bmp");
  // A plain open for reading waits until a pipe has a writer, and this one never gets one, so the
  // case also shows that the tool doesn't hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The sizes break one limit at a time: 448 x 447 is 200,256, just over the area limit with short
  // sides, while 1 x 40,000 is well under it but has a side over 32,763. The tall file has no
  // pixel data, so it must be refused by its header.
  const Case cases[] = {
      {missing, "vistrel-tool: Can not find: " + missing + "!\n"},
      {fifo, "vistrel-tool: Can not find: " + fifo + "!\n"},
      {io.Root(), "vistrel-tool: Can not find: " + io.Root() + "!\n"},
      {"/dev/zero", "vistrel-tool: Can not find: /dev/zero!\n"},
      {(kCorpus / "pal8_448x447.bmp").string(),
       "vistrel-tool: Bitmap is too large.  Height multiplied by width can not exceed 200,000\n"},
      {io.Write("tall.bmp", BmpBytes({.width = 1, .height = 40000, .bitCount = 24, .rawBits = ""})),
       "vistrel-tool: Bitmap is too large.  Neither height nor width can exceed 32,763\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Run({"frames", c.picture, "--out", out.Path("new/folder")});
    EXPECT_EQ(run.exitCode, 1) << c.picture;
    EXPECT_EQ(run.err, c.message);
    EXPECT_TRUE(fs::is_empty(Out())) << "no folder is made for a picture that is refused";
  }
}

// A disk that fills up at some frame (the frame's name leads to /dev/full): the run fails and
// leaves neither the frames written before nor the cut-off one.
TEST_F(FramesToolTest, AFullDiskLeavesNoFrameBehind) {
  const std::string picture = (kCorpus / "pal8_13x7.bmp").string();
  for (const char* full : {"wipe-2.bmp", "wipe-9.bmp", "wipe-1.bmp"}) {
    SCOPED_TRACE(full);
    const std::string folder = out.Path("frames");
    fs::create_directory(folder);
    // Writing through the link fails for want of space, while the link itself is an entry of the
    // folder and must be gone too for the folder to count as empty.
    fs::create_symlink("/dev/full", fs::path(folder) / full);
    const ToolRun run = Run({"frames", picture, "--out", folder, "--effects", "wipe,flip"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vistrel-tool: cannot write " + folder + "/" + full + "\n");
    EXPECT_TRUE(fs::is_empty(folder));
    // Removes an empty folder only and throws otherwise; the next round creates the same name
    // again.
    fs::remove(folder);
  }

  // A disk that is full from the first frame on (a file size limit, which the tool inherits): the
  // folders the run made go as well.
  struct sigaction ignore {
  }, old{};
  // Exceeding the file size limit raises SIGXFSZ, which ends a process by default. An ignored
  // signal stays ignored in the program that is started, so there the write fails with an error
  // that the tool can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  struct rlimit limit, unlimited;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  limit = unlimited;
  // Just the soft limit is lowered, because an ordinary process can't raise its hard limit again
  // afterwards.
  limit.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // No ASSERT stands between this run and the two restoring calls: leaving the test early would
  // keep the limit in force for the tests that follow in this process.
  const ToolRun run = Run({"frames", picture, "--out", out.Path("new/folder")});
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(run.exitCode, 1);
  // The message is matched up to the folder only, so the test doesn't depend on which frame is
  // written first.
  EXPECT_NE(run.err.find("cannot write " + out.Path("new/folder/")), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(FramesToolTest, RefusesWhatItCannotTake) {
  const std::string picture = (kCorpus / "pal8_13x7.bmp").string();
  // In turn: no output folder, no picture, an unknown effect, a colour with two parts, a colour
  // part above 255, and a negative seed. Such command lines end with exit code 2, where a refused
  // picture or a failed write gives 1.
  const std::vector<std::string> lines[] = {
      {"frames", picture},
      {"frames", "--out", Out()},
      {"frames", picture, "--out", Out(), "--effects", "spin"},
      {"frames", picture, "--out", Out(), "--background", "1,2"},
      {"frames", picture, "--out", Out(), "--background", "1,2,256"},
      {"frames", picture, "--out", Out(), "--seed", "-1"},
  };
  for (const auto& line : lines) {
    const ToolRun run = Run(line);
    EXPECT_EQ(run.exitCode, 2) << line.back();
    EXPECT_NE(run.err.find("usage: vistrel-tool frames"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vistrel::testing
