// Loading a turn's picture: the size limit, the colour count, the three places a picture comes
// from, and the pictures that cannot be read.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "data/image_entry.h"
#include "data/saver_file_layout.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/notices.h"
#include "engine/picture_loading.h"
#include "platform/kernel/process.h"
#include "state/app_state.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace vistrel;
using vistrel::testing::AsColorRef;
using vistrel::testing::BmpBytes;
using vistrel::testing::ColorAt;
using vistrel::testing::QuarteredPicture;
using vistrel::testing::TestPicture;

// Writes bitmap files into a scratch directory, starts a turn on each and checks the loaded block,
// its header fields and the corner pixels of the resulting bitmap. Sources are a plain file, a
// picture stored in a generated saver and the section of the built-in picture. Start records the
// live objects before the turn, and TearDown ends the turn and compares with that record, so a
// leak fails the test that caused it. A test that runs several turns must end each before starting
// the next, or the record would include the earlier turn's objects.
constexpr std::uint32_t kRed = 0xC00000, kGreen = 0x00C000, kBlue = 0x0000C0, kGrey = 0x808080;
// In the order top left, top right, bottom left, bottom right. Red is also colour 0 of the
// palette, which the tests of missing rows rely on.
const std::vector<std::uint32_t> kQuarters{kRed, kGreen, kBlue, kGrey};

// A picture whose header says width x height and that carries no pixels at all.
std::string EmptyPicture(int width, int height) {
  // With rawBits empty, a claim of 3,000,000 x 2,000,000 pixels costs no more than the headers.
  TestPicture p{.width = width, .height = height, .bitCount = 24, .rawBits = ""};
  return BmpBytes(p);
}

class PictureLoadingTest : public vistrel::testing::EngineTest {
 protected:
  // The turn ends before the count is compared, since its objects are live until then. The memory
  // limit is lifted here so that a test that set one, or stopped halfway, does not starve the
  // next.
  void TearDown() override {
    EndEntry();
    EXPECT_EQ(Live(), before_) << "the turn released everything it made";
    platform::SetGlobalMemoryLimit(0);
    EngineTest::TearDown();
  }
  // Starts the turn of the current entry and gives its picture's bitmap.
  win::HBITMAP Start() {
    // Taken anew for each turn, after the test has put its picture in place.
    before_ = Live();
    StartEntry();
    // Frame 1 of Twirl is the loaded picture itself; it is null when the picture could not be
    // loaded.
    return DisplayEngine().frames.effectFrames[kTwirl][1];
  }
  const LoadedPicture& Picture() const { return DisplayEngine().picture; }
  // The loaded picture's pixel rows hold the quartered picture, bottom-up, from bits on.
  void ExpectBottomUpRows(const TestPicture& p) {
    const win::BITMAPINFOHEADER& header = *Picture().header;
    EXPECT_EQ(header.biHeight, p.height);
    // Rows are padded to 4 bytes: 6 pixels of 8 bits are 48 bits, which round up to two 32-bit
    // words, so 8 bytes. The formula holds for 8-bit pictures only.
    std::size_t stride = (static_cast<std::size_t>(p.width) * 8 + 31) / 32 * 4;
    for (int y = 0; y < p.height; ++y) {
      // p.pixels starts at the top row and the block at the bottom one. With 5 rows, row 0 is
      // found 4 strides in.
      const std::uint8_t* row = Picture().bits + (p.height - 1 - y) * stride;
      for (int x = 0; x < p.width; ++x)
        ASSERT_EQ(row[x], p.pixels[static_cast<std::size_t>(y) * p.width + x]) << x << "," << y;
    }
  }
  void ExpectQuarters(win::HBITMAP bitmap, const TestPicture& p) {
    ASSERT_TRUE(bitmap);
    // The corners lie in four different quarters, so a flipped, mirrored or shifted picture gives
    // a wrong colour in at least one of them.
    const int points[][2] = {
        {0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}};
    for (const auto& [x, y] : points) {
      EXPECT_EQ(PixelOf(bitmap, x, y), AsColorRef(ColorAt(p, x, y))) << x << "," << y;
    }
  }

  // Filled by Start; a test that starts no turn has to set it itself, or TearDown compares with
  // zeros.
  LiveCounts before_{};
};

TEST_F(PictureLoadingTest, AtMost200000PixelsFitCountedWithoutOverflow) {
  using enum PictureSize;
  struct Case {
    win::LONG width, height;
    PictureSize size;
  };
  // 489 x 409 is 200,001, one pixel over. 3,000,000 x 2,000,000 cut to 32 bits is -69,312,512,
  // which would pass as small. 32,764 x 6 is only 196,584 pixels, but with 2 border pixels at both
  // ends the side reaches 32,768, one more than a signed 16-bit number holds. A negative height
  // counts by its size.
  const Case cases[] = {
      {500, 400, Fits},
      {400, 500, Fits},
      {489, 409, TooManyPixels},
      {500, -400, Fits},
      {447, 447, Fits},
      {448, 447, TooManyPixels},
      {1, 1, Fits},
      {3000000, 2000000, TooManyPixels},  // 32 bits: a negative product
      {2000000, -3000000, TooManyPixels},
      // A side of the tile, the picture and its border of 2, must fit 16 bits.
      {32763, 6, Fits},
      {6, -32763, Fits},
      {32764, 6, SideTooLong},
      {6, 32767, SideTooLong},
      {1, 40000, SideTooLong},
      {40000, 5, SideTooLong},
  };
  win::BITMAPINFOHEADER header;
  DisplayEngine().picture.header = &header;
  for (const Case& c : cases) {
    header.biWidth = c.width;
    header.biHeight = c.height;
    EXPECT_EQ(LoadedPictureSize(), c.size) << c.width << " x " << c.height;
    EXPECT_EQ(PictureFits(), c.size == Fits) << c.width << " x " << c.height;
  }
  // The header is a local variable, so the pointer must go before TearDown ends the turn.
  DisplayEngine().picture.header = nullptr;
  before_ = Live();
}

TEST_F(PictureLoadingTest, APictureOverTheLimitStaysLoadedWithAStandInBitmap) {
  UsePictureBytes(EmptyPicture(3000000, 2000000));
  win::HBITMAP bitmap = Start();
  EXPECT_FALSE(DisplayEngine().pictureMissing);
  // Too large is not missing: the two flags lead to different notices, and the picture stays
  // loaded.
  EXPECT_TRUE(DisplayEngine().pictureTooLarge);
  win::BITMAP size;
  ASSERT_TRUE(win::GetObject(bitmap, sizeof size, &size));
  EXPECT_EQ(size.bmWidth, 1);
  EXPECT_EQ(DisplayEngine().build.pendingEffect, 0) << "no building for it";
}

TEST_F(PictureLoadingTest, TheColourCountFollowsTheHeader) {
  struct Case {
    const char* name;
    int bitCount;
    std::size_t tableEntries;
    std::optional<std::uint32_t> clrUsed;
    std::uint32_t compression;
    std::int32_t colorCount, headerSize;
    win::WORD paletteEntries;
  };
  // The colour table takes 4 bytes an entry after the 40-byte header, so 300 entries make 40 +
  // 1200 although only 256 colours count. A compressed picture gets the colour count 3 as a
  // marker, while its palette still has 16 or 256 entries. With biClrUsed 0 the bit depth gives
  // the count: 256 for 8 bits, 2 for 1 bit.
  const Case cases[] = {
      {"8 bits, full table", 8, 256, 0, win::BI_RGB, 256, 40 + 1024, 256},
      {"biClrUsed 300", 8, 300, std::nullopt, win::BI_RGB, 256, 40 + 1200, 256},
      {"biClrUsed 3: the compressed marker", 8, 3, std::nullopt, win::BI_RGB, 3, 52, 3},
      {"4 bits RLE", 4, 16, std::nullopt, win::BI_RLE4, 3, 40 + 64, 16},
      {"8 bits RLE", 8, 256, std::nullopt, win::BI_RLE8, 3, 40 + 1024, 256},
      {"1 bit: black-and-white", 1, 2, 0, win::BI_RGB, 2, 48, 2},
      {"24 bits, no table", 24, 0, std::nullopt, win::BI_RGB, 0, 40, 0},
  };
  for (const Case& c : cases) {
    TestPicture p{.width = 4, .height = 2, .bitCount = c.bitCount, .clrUsed = c.clrUsed};
    p.palette.assign(c.tableEntries, 0x102030);
    p.pixels.assign(8, 0);
    // An RLE stream of two rows of four pixels of colour 0, then the end of the picture.
    if (c.compression != win::BI_RGB)
      p.rawBits = std::string("\x04\x00\x00\x00\x04\x00\x00\x01", 8);
    p.compression = c.compression;
    UsePicture(p);
    ASSERT_TRUE(Start()) << c.name;
    EXPECT_EQ(Picture().colorCount, c.colorCount) << c.name;
    EXPECT_EQ(Picture().headerSize, c.headerSize) << c.name;
    // The pixels follow the colour table directly in the block, so a wrong headerSize would shift
    // the whole picture.
    EXPECT_EQ(Picture().bits, reinterpret_cast<std::uint8_t*>(Picture().header) + c.headerSize);
    win::WORD entries = 0;
    // For a palette GetObject gives the number of its entries as a WORD. At 24 bits there is no
    // palette, and the count stays 0.
    if (Picture().palette) win::GetObject(Picture().palette, sizeof entries, &entries);
    EXPECT_EQ(entries, c.paletteEntries) << c.name;
    EndEntry();
    EXPECT_EQ(Live(), before_) << c.name;
  }
}

TEST_F(PictureLoadingTest, APlainFileIsReadWhole) {
  TestPicture p = QuarteredPicture(13, 7, 8, kQuarters);
  std::string bytes = BmpBytes(p);
  UsePicture(p);
  win::HBITMAP bitmap = Start();
  ExpectQuarters(bitmap, p);
  // The block begins at the information header, without the 14 bytes of the file header. For 13 x
  // 7 pixels that is 40 + 1024 + 7 rows of 16 bytes, 1176 in all.
  EXPECT_EQ(Picture().dataSize, static_cast<std::int32_t>(bytes.size() - 14));
  EXPECT_EQ(Picture().bitCount, 8);
}

// A generated saver's own file: a stand-in image of 1000 bytes, two stored pictures, the list.
class StoredPictureTest : public PictureLoadingTest {
 protected:
  // The base comes first, as it prepares the scratch directory and state used below. The offsets
  // are added up from the real file sizes, so each Location is the exact first byte of its
  // picture, and the list offset is the byte after the second one.
  void SetUp() override {
    PictureLoadingTest::SetUp();
    first = QuarteredPicture(10, 6, 8, kQuarters);
    second = QuarteredPicture(5, 3, 24, kQuarters);
    std::string a = BmpBytes(first), b = BmpBytes(second);
    firstAt = 1000;
    secondAt = firstAt + static_cast<std::int32_t>(a.size());
    listAt = secondAt + static_cast<std::int32_t>(b.size());
    file = std::string(1000, '\0') + a + b + "\r\nlist";
    AppStateRecord& app = AppState();
    app.programFile = scratch.Write("saver.scr", file);
    app.generatedSaver = true;
    app.entryCount = 2;
    // The image list is counted from 1, and nextEntry names the entry that the next
    // SelectNextEntry takes.
    app.imageList[1] = "a.bmp,0,0,0,5,0,Flip,Location=" + std::to_string(firstAt);
    app.imageList[2] = "b.bmp,0,0,0,5,0,Flip,Location=" + std::to_string(secondAt);
    app.listOffset = listAt;
    app.nextEntry = 1;
  }
  TestPicture first, second;
  std::int32_t firstAt = 0, secondAt = 0, listAt = 0;
  std::string file;
};

TEST_F(StoredPictureTest, AStoredPictureEndsWhereTheNextBegins) {
  SelectNextEntry();
  win::HBITMAP bitmap = Start();
  ExpectQuarters(bitmap, first);
  EXPECT_EQ(Picture().dataSize, secondAt - firstAt - 14);
  EndEntry();
  // Moves on to entry 2, which has no successor, so the list offset marks its end.
  SelectNextEntry();
  bitmap = Start();
  ExpectQuarters(bitmap, second);
  EXPECT_EQ(Picture().dataSize, listAt - secondAt - 14) << "the last one ends at the list";
}

TEST_F(StoredPictureTest, LocationsOutsideTheFileAreRefused) {
  struct Case {
    const char* name;
    std::string firstEntry;
    bool missing;
  };
  // In the second case entry 1 begins 10 bytes after the place where entry 2 begins. Its end would
  // lie before its start, a length of -10.
  const Case cases[] = {
      {"location beyond the file", "a.bmp,0,0,0,5,0,Location=" + std::to_string(file.size() + 1),
       true},
      {"end before the location", "a.bmp,0,0,0,5,0,Location=" + std::to_string(secondAt + 10),
       true},
  };
  for (const Case& c : cases) {
    AppState().imageList[1] = c.firstEntry;
    AppState().nextEntry = 1;
    SelectNextEntry();
    Start();
    EXPECT_EQ(DisplayEngine().pictureMissing, c.missing) << c.name;
    EndEntry();
    EXPECT_EQ(Live(), before_) << c.name;
  }
  // An end beyond the file reads what there is.
  AppState().imageList[1] = "a.bmp,0,0,0,5,0,Location=" + std::to_string(secondAt);
  // Entry 2 serves only as the end of entry 1 here, 5000 bytes past the end of the file.
  AppState().imageList[2] = "b.bmp,0,0,0,5,0,Location=" + std::to_string(file.size() + 5000);
  AppState().nextEntry = 1;
  SelectNextEntry();
  ExpectQuarters(Start(), second);
  EXPECT_EQ(Picture().dataSize, static_cast<std::int32_t>(BmpBytes(second).size()) - 14)
      << "the picture, not the list behind it";
}

TEST_F(StoredPictureTest, TheMakerReadsEveryEntryFromItsPath) {
  // Entry 1 still carries a Location, but without generatedSaver the path decides, and the file
  // there is a different picture of 3 x 3.
  AppState().generatedSaver = false;
  TestPicture own = QuarteredPicture(3, 3, 24, kQuarters);
  AppState().imageList[1] = UsePicture(own) + ",0,0,0,5,0,Location=" + std::to_string(firstAt);
  SelectNextEntry();
  ExpectQuarters(Start(), own);
}

// The built-in picture is read from the section the layout names, inside the image: not from
// the bytes behind the image.
TEST_F(PictureLoadingTest, TheBuiltInPictureIsReadFromItsSection) {
  TestPicture p = QuarteredPicture(8, 8, 4, kQuarters);
  std::string bytes = BmpBytes(p);
  constexpr std::int32_t kPictureAt = 777;
  std::string image = std::string(kPictureAt, 'x') + bytes + std::string(300, 'y');
  // A second valid picture lies behind the image, outside imageLength. It is 4 x 4, so a loader
  // that took it would fail the check of dataSize.
  AppState().programFile =
      scratch.Write("maker.scr", image + BmpBytes(QuarteredPicture(4, 4, 4, kQuarters)));
  AppState().builtInPicture = true;
  SetProgramLayout(LayoutOffsets{.imageLength = static_cast<std::int32_t>(image.size()),
                                 .builtInPicture = kPictureAt,
                                 .builtInPictureLength = static_cast<std::int32_t>(bytes.size())});
  ExpectQuarters(Start(), p);
  EXPECT_EQ(Picture().dataSize, static_cast<std::int32_t>(bytes.size()) - 14);
  SetProgramLayout(std::nullopt);
}

TEST_F(PictureLoadingTest, TopDownRowsAreTurnedOnceAtLoad) {
  TestPicture p = QuarteredPicture(6, 5, 8, kQuarters);
  p.topDown = true;
  UsePicture(p);
  win::HBITMAP bitmap = Start();
  ExpectQuarters(bitmap, p);
  // The file's negative height must have become positive along with the turned rows; otherwise a
  // later reader would turn them a second time.
  ExpectBottomUpRows(p);
  EXPECT_TRUE(PictureFits());
}

TEST_F(PictureLoadingTest, ATopDownFileThatEndsEarlyKeepsItsTopRows) {
  TestPicture p = QuarteredPicture(8, 6, 8, kQuarters);
  p.topDown = true;
  std::string bytes = BmpBytes(p);
  // Each row is 8 bytes. In a top-down file the last bytes are the bottom of the picture, so rows
  // 0 to 3 survive.
  bytes.resize(bytes.size() - 2 * 8);  // the last two rows, the bottom of the picture
  UsePictureBytes(bytes);
  win::HBITMAP bitmap = Start();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), AsColorRef(kRed));
  // Row 3 is the first of the lower half and the last one the file still holds.
  EXPECT_EQ(PixelOf(bitmap, 7, 3), AsColorRef(kGrey));
  EXPECT_EQ(PixelOf(bitmap, 0, 5), AsColorRef(kRed)) << "missing rows are colour 0";
  // The block has room for all 6 rows even though the file brought 4; the rest is zero, which is
  // colour 0.
  EXPECT_EQ(Picture().dataSize, Picture().headerSize + 6 * 8);
}

TEST_F(PictureLoadingTest, PixelsBehindAGapAreFoundThroughTheirOffset) {
  TestPicture p = QuarteredPicture(6, 4, 8, kQuarters);
  p.gapBeforePixels = 100;
  UsePicture(p);
  win::HBITMAP bitmap = Start();
  ExpectQuarters(bitmap, p);
  ExpectBottomUpRows(p);
  // The gap of 100 bytes is not part of the header size: in the block the pixels are found without
  // it.
  EXPECT_EQ(Picture().headerSize, 40 + 1024);
}

TEST_F(PictureLoadingTest, AnOffsetInsideTheColourTableOrPastTheDataIsIgnored) {
  TestPicture p = QuarteredPicture(6, 4, 8, kQuarters);
  // The first offset, 64, points 10 bytes into the colour table, 0 points at the file header, and
  // the last is a gigabyte past the start. For all three the pixels are taken from right behind
  // the table.
  for (std::uint32_t offBits : {14u + 40u + 10u, 0u, 1u << 30}) {
    std::string bytes = BmpBytes(p);
    // The offset of the pixels is stored at byte 10 of the file header.
    std::memcpy(bytes.data() + 10, &offBits, 4);
    UsePictureBytes(bytes);
    ExpectQuarters(Start(), p);
    ExpectBottomUpRows(p);
    EndEntry();
  }
}

// A picture followed by a gigabyte of anything costs what its header asks for: the block holds
// the header, the colour table and the pixels, and the picture shows as it does without the tail.
TEST_F(PictureLoadingTest, ATailBehindThePictureIsNeverRead) {
  TestPicture topDown = QuarteredPicture(9, 5, 24, kQuarters);
  topDown.topDown = true;
  TestPicture gap = QuarteredPicture(6, 4, 8, kQuarters);
  gap.gapBeforePixels = 100;
  const std::string corpus = VISTREL_CORPUS_DIR "/im/";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"8 bits", BmpBytes(QuarteredPicture(13, 7, 8, kQuarters))},
      {"24 bits, top-down", BmpBytes(topDown)},
      {"pixels behind a gap", BmpBytes(gap)},
      {"RLE8", vistrel::testing::ReadWholeFile(corpus + "rle8_100x80.bmp")},
      {"RLE4", vistrel::testing::ReadWholeFile(corpus + "rle4_13x7.bmp")},
      {"over the limit", EmptyPicture(3000000, 2000000)},
  };
  constexpr off_t kTail = off_t{1} << 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two headers take 14 + 40 bytes; the compression field read further down lies inside
    // them.
    ASSERT_GE(c.bytes.size(), 54u);
    UsePictureBytes(c.bytes);
    // The first turn loads the file without its tail and gives the size and pixels that the second
    // must match.
    win::HBITMAP plain = Start();
    const std::int32_t plainSize = Picture().dataSize;
    std::vector<win::COLORREF> pixels;
    win::BITMAP size{};
    if (!DisplayEngine().pictureTooLarge) {
      ASSERT_TRUE(win::GetObject(plain, sizeof size, &size));
      for (int y = 0; y < size.bmHeight; ++y) {
        for (int x = 0; x < size.bmWidth; ++x)
          pixels.push_back(PixelOf(plain, x, y));
      }
    }
    EndEntry();

    // UsePictureBytes gives the path of the file it wrote; truncate extends that file with zeros
    // up to a gigabyte.
    ASSERT_EQ(::truncate(UsePictureBytes(c.bytes).c_str(), kTail), 0);
    // With one megabyte to spend, a block for the whole file cannot be allocated. The limit holds
    // for the load alone.
    platform::SetGlobalMemoryLimit(1 << 20);
    win::HBITMAP tailed = Start();
    platform::SetGlobalMemoryLimit(0);
    ASSERT_TRUE(tailed);
    EXPECT_FALSE(DisplayEngine().pictureMissing);
    EXPECT_LE(Picture().dataSize, 64 * 1024);
    // biCompression lies 16 bytes into the information header, so at byte 30 of the file.
    std::uint32_t compression;
    std::memcpy(&compression, c.bytes.data() + 30, sizeof compression);
    // Width, height and depth fix the size of uncompressed pixels exactly. The length of an RLE
    // stream does not follow from them, so those pictures have only the upper bound.
    if (compression == win::BI_RGB) {
      EXPECT_EQ(Picture().dataSize, plainSize);
    }
    std::size_t i = 0;
    for (int y = 0; y < size.bmHeight; ++y) {
      for (int x = 0; x < size.bmWidth; ++x)
        ASSERT_EQ(PixelOf(tailed, x, y), pixels[i++]) << x << "," << y;
    }
    EndEntry();
    EXPECT_EQ(Live(), before_);
  }
}

TEST_F(PictureLoadingTest, PicturesThatCannotBeReadAreMissing) {
  TestPicture valid = QuarteredPicture(4, 4, 8, kQuarters);
  // Gives the valid file with one change to its header. The header is copied out and back because
  // it starts at byte 14, where a structure may not be aligned.
  auto withHeader = [&](auto change) {
    std::string bytes = BmpBytes(valid);
    win::BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data() + 14, sizeof header);
    change(header);
    std::memcpy(bytes.data() + 14, &header, sizeof header);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The overflowing count times 4 bytes, cut to 32 bits, is -64, which would seem to fit any file.
  // 1000 entries need 4000 bytes, more than the 1040 that follow the header. The file of 14 + 39
  // bytes is one byte short of a full information header.
  const Case cases[] = {
      {"empty file", ""},
      {"shorter than the file header", "BM\x10\x00"},
      {"not BM", "MB" + BmpBytes(valid).substr(2)},
      {"shorter than the information header", BmpBytes(valid).substr(0, 14 + 39)},
      {"a colour table past the data",
       withHeader([](win::BITMAPINFOHEADER& h) { h.biClrUsed = 1000; })},
      {"a colour count that overflows",
       withHeader([](win::BITMAPINFOHEADER& h) { h.biClrUsed = 0xFFFFFFF0u; })},
      {"zero width", withHeader([](win::BITMAPINFOHEADER& h) { h.biWidth = 0; })},
      {"negative width", withHeader([](win::BITMAPINFOHEADER& h) { h.biWidth = -4; })},
      {"zero height", withHeader([](win::BITMAPINFOHEADER& h) { h.biHeight = 0; })},
      {"the most negative height", withHeader([](win::BITMAPINFOHEADER& h) {
         // This value has no positive counterpart in 32 bits, so it cannot be negated to get a
         // number of rows.
         h.biHeight = std::numeric_limits<win::LONG>::min();
       })},
      {"a core header", withHeader([](win::BITMAPINFOHEADER& h) { h.biSize = 12; })},
      {"a top-down compressed picture", withHeader([](win::BITMAPINFOHEADER& h) {
         // The bitmap format allows top-down rows only without RLE compression.
         h.biHeight = -4;
         h.biCompression = win::BI_RLE8;
       })},
  };
  for (const Case& c : cases) {
    UsePictureBytes(c.bytes);
    // Besides the null bitmap, the flags must say missing and not too large, even where the header
    // claims an odd size.
    EXPECT_FALSE(Start()) << c.name;
    EXPECT_TRUE(DisplayEngine().pictureMissing) << c.name;
    EXPECT_FALSE(DisplayEngine().pictureTooLarge) << c.name;
    EXPECT_FALSE(Picture().dibBlock) << c.name << ": no memory stays allocated";
    EndEntry();
    EXPECT_EQ(Live(), before_) << c.name;
  }
  CurrentEntry().path = scratch.Path("no such file.bmp");
  EXPECT_FALSE(Start());
  EXPECT_TRUE(DisplayEngine().pictureMissing);
  EndEntry();
  // A picture that no bitmap can be made of keeps its block until the end of the turn.
  UsePictureBytes(withHeader([](win::BITMAPINFOHEADER& h) { h.biBitCount = 7; }));
  EXPECT_FALSE(Start());
  EXPECT_TRUE(DisplayEngine().pictureMissing);
}

// A FIFO would block the saver for good, a device never ends: anything but a regular file, as
// the entry's path or as the program's own file, cannot be read and costs nothing.
TEST_F(PictureLoadingTest, WhatIsNoRegularFileIsMissingAtOnce) {
  const std::string fifo = scratch.Path("pipe.bmp");
  // Opening a pipe for reading waits until someone opens it for writing, and here nobody does: a
  // loader that opened it plainly would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  enum class Source { Path, BuiltIn, Stored };
  SetProgramLayout(LayoutOffsets{.imageLength = 100});
  // A pipe, a directory and an endless device, each tried through all three ways to a picture.
  for (const std::string& file : {fifo, scratch.Root(), std::string("/dev/zero")}) {
    for (Source source : {Source::Path, Source::BuiltIn, Source::Stored}) {
      SCOPED_TRACE(file + " " + std::to_string(static_cast<int>(source)));
      AppStateRecord& app = AppState();
      app.builtInPicture = source == Source::BuiltIn;
      app.generatedSaver = source == Source::Stored;
      app.programFile = file;
      // Just one way leads to the file in each round: the path is empty and the location 0 unless
      // that source is meant.
      CurrentEntry().path = source == Source::Path ? file : "";
      CurrentEntry().location = source == Source::Stored ? 200 : 0;
      EXPECT_FALSE(Start());
      EXPECT_TRUE(DisplayEngine().pictureMissing);
      EXPECT_FALSE(Picture().dibBlock);
      EndEntry();
      EXPECT_EQ(Live(), before_);
    }
  }
  SetProgramLayout(std::nullopt);
}

TEST_F(PictureLoadingTest, AFileShorterThanItsHeaderClaimsLoadsWithZeroPixels) {
  TestPicture p = QuarteredPicture(4, 4, 24, kQuarters);
  std::string bytes = BmpBytes(p);
  // A row of 4 pixels takes 12 bytes, so 24 bytes are two rows. This file is bottom-up, so its end
  // is the top of the picture, and the blue corner at the bottom left remains.
  bytes.resize(bytes.size() - 3 * 16 / 2);  // the top two rows are missing
  UsePictureBytes(bytes);
  win::HBITMAP bitmap = Start();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(PixelOf(bitmap, 0, 3), AsColorRef(kBlue));
  EXPECT_EQ(PixelOf(bitmap, 0, 0), AsColorRef(0));
}

TEST_F(PictureLoadingTest, WithoutMemoryThePictureIsMissing) {
  UsePicture(QuarteredPicture(100, 100, 24, kQuarters));
  // The pixels alone need 100 rows of 300 bytes, three times the limit. TearDown lifts it again.
  platform::SetGlobalMemoryLimit(10000);
  EXPECT_FALSE(Start());
  EXPECT_TRUE(DisplayEngine().pictureMissing);
}

}  // namespace
