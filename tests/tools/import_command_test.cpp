// vistrel-tool import: a batch of photos made into BMP pictures, failures told and passed over,
// existing pictures kept unless --force.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/picture_loading.h"
#include "tests/data/scratch_directory.h"
#include "tests/photo/test_photos.h"
#include "tests/saver/program_run.h"

namespace vistrel {
namespace {

using testing::RunTool;
using testing::ScratchDirectory;
using testing::ToolRun;

// Carries the photo's bytes over unchanged, zero bytes included, because the string is built from
// a range and not from a C string.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Splits at line feeds. A closing line feed adds no empty line, so "a\nb\n" gives two lines, while
// "a\n\nb" gives three with an empty one in the middle.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // Without a further line feed, end is npos and the count is far too large; substr cuts it at
    // the end of the text, so the last line is still taken whole.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Gives each test one JPEG, one PNG and one text file that is no picture, plus the name of an
// output folder.
class ImportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto quarters = testing::Quarters(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 900, 600);
    // The last argument is the orientation: the pixels are stored 900 x 600 but stand 600 x 900
    // when shown.
    jpeg = scratch.Write("holiday.jpg", AsText(testing::JpegFile(900, 600, quarters, 6)));
    png = scratch.Write("beach.png",
                        AsText(testing::PngFile(900, 600, quarters, testing::PngKind::RgbAlpha)));
    text = scratch.Write("notes.txt", "not a picture\n");
    out = scratch.Path("out");
  }
  ToolRun Run(std::vector<std::string> args) { return RunTool(io, std::move(args)); }

  ScratchDirectory scratch, io;
  std::string jpeg, png, text, out;
};

TEST_F(ImportCommandTest, ABatchWritesEachPictureTellsEachFileAndGoesOnPastFailures) {
  // The file that fails stands between two good ones, so the third line and beach.bmp prove that
  // the run went on after it.
  ToolRun run = Run({"import", jpeg, text, png, "--out", out});
  EXPECT_EQ(run.exitCode, 1) << "one of the three failed";
  EXPECT_EQ(run.out, "");
  std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 4u) << run.err;
  EXPECT_EQ(lines[0], "vistrel-tool: [1/3] " + jpeg + ": written as " + out + "/holiday.bmp");
  EXPECT_EQ(lines[1], "vistrel-tool: [2/3] " + text + ": not a PNG, JPEG, WebP or BMP picture");
  EXPECT_EQ(lines[2], "vistrel-tool: [3/3] " + png + ": written as " + out + "/beach.bmp");
  EXPECT_EQ(lines[3], "vistrel-tool: 1 of 3 pictures failed");
  for (const char* name : {"out/holiday.bmp", "out/beach.bmp"}) {
    SCOPED_TRACE(name);
    // The file's existence is not enough: the engine's own check must find that it can show the
    // picture.
    EXPECT_EQ(JudgePictureFile(scratch.Path(name)), PictureVerdict::Shows);
  }
  std::string bytes = scratch.Read("out/holiday.bmp");
  testing::BmpInfo info = testing::ReadBmpInfo({bytes.begin(), bytes.end()});
  // Turned, the photo is 600 x 900. At a height of 547 its width is 600 * 547 / 900 = 364.67,
  // rounded to 365.
  EXPECT_EQ(info.width, 365) << "turned upright: the orientation 6 picture stands";
  EXPECT_EQ(info.height, 547);
  EXPECT_EQ(info.bitCount, 24);
}

TEST_F(ImportCommandTest, AnExistingBmpIsReplacedOnlyWithForce) {
  std::filesystem::create_directories(out);
  scratch.Write("out/holiday.bmp", "the user's own picture");
  ToolRun kept = Run({"import", jpeg, "--out", out, "--colors", "256"});
  EXPECT_EQ(kept.exitCode, 1);
  // One picture alone gets its failure line but no closing count, unlike the batch of three above.
  EXPECT_EQ(Lines(kept.err).size(), 1u) << kept.err;
  EXPECT_NE(kept.err.find("exists already; --force replaces it"), std::string::npos) << kept.err;
  // Compared inside EXPECT_TRUE, which does not print both contents when they differ; a replaced
  // file would be a whole bitmap.
  EXPECT_TRUE(scratch.Read("out/holiday.bmp") == "the user's own picture");

  // Options take their values as --option=value too.
  ToolRun forced = Run({"import", "--force", jpeg, "--out=" + out, "--colors=256"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(forced.err, "") << "a single picture needs no progress";
  std::string bytes = scratch.Read("out/holiday.bmp");
  // With 256 colours the picture has 8 bits per pixel; without the option it has 24, as the batch
  // test shows.
  EXPECT_EQ(testing::ReadBmpInfo({bytes.begin(), bytes.end()}).bitCount, 8);
  EXPECT_EQ(JudgePictureFile(scratch.Path("out/holiday.bmp")), PictureVerdict::Shows);
}

TEST_F(ImportCommandTest, TwoPicturesOfOneNameNeverWriteOverEachOther) {
  // Another folder and another extension, but the same stem: both sources would become
  // out/holiday.bmp.
  std::string other = scratch.Write("b/holiday.png", scratch.Read("beach.png"));
  ToolRun run = Run({"import", "--force", jpeg, other, "--out", out});
  // Here --force does not help: it replaces files from before the run, not one that this run has
  // just written.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(out + "/holiday.bmp was written from " + jpeg + " in this run"),
            std::string::npos)
      << run.err;
}

TEST_F(ImportCommandTest, ACommandLineItCannotTakeIsAUsageFailure) {
  // In turn: no picture, no --out, --out without its value, a colour count other than 256, and an
  // unknown option. The first list names its type because the other braces take theirs from it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"import", "--out", out},
                                               {"import", jpeg},
                                               {"import", jpeg, "--out"},
                                               {"import", jpeg, "--out", out, "--colors", "16"},
                                               {"import", jpeg, "--out", out, "--fast"}}) {
    SCOPED_TRACE(args.back());
    ToolRun run = Run(args);
    // Exit code 2 marks a command line that was not understood; 1 is kept for pictures that
    // failed.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(
        run.err.ends_with("usage: vistrel-tool import PICTURE... --out DIR "
                          "[--colors 256] [--force]\n"))
        << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing made";
}

}  // namespace
}  // namespace vistrel
