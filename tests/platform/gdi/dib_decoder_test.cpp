/*
 * Checks the DIB decoder on small DIBs built in memory, comparing exact pixels, error texts and
 * sizes, and then on stored fuzzer inputs. The builder functions join a header, masks or a colour
 * table into an info, and the tests list such infos with their pixel bytes in tables of cases.
 * ExpectDecodes runs DecodeDib on a case and passes the result to ExpectKeptAlike, which decodes
 * the same DIB again through a KeptDib, so both paths must agree. The fuzzer inputs have no known
 * pixels, so for them only the pixel count, that agreement or a non-empty error is checked. The
 * tests share no changing state and can run in any order.
 */
#include "platform/gdi/internal/dib_decoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/internal/kept_dib.h"
#include "tests/platform/gdi/packed_dib.h"

namespace {

using namespace win;
using win::internal::DecodeDib;
using win::internal::DibInfoSize;
using win::internal::KeptDib;
using win::internal::ReadDibShape;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// Colour table entry i of the test pictures (i up to 300). None is black, so that pixels left
// untouched show.
constexpr std::uint32_t Colour(int index) {
  // Red stays 0x40 up to index 255 while green and blue both hold the index: entry 5 is 0x400505.
  // Since green and blue are equal, a decoder that swapped them would still pass the table cases;
  // the direct colour cases such as 0x123456 tell them apart.
  return 0x400000u + 0x0101u * static_cast<std::uint32_t>(index);
}

// The left side is taken by value, so a chain such as header + table + bytes appends to a copy and
// leaves its operands as they were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Little-endian 32-bit words, as masks are stored.
Bytes Words(std::initializer_list<DWORD> words) {
  Bytes bytes;
  // The casts keep the low byte of each shifted word, so 0x07E0 is stored as E0 07 00 00.
  for (DWORD w : words)
    bytes.insert(bytes.end(), {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8),
                               static_cast<BYTE>(w >> 16), static_cast<BYTE>(w >> 24)});
  return bytes;
}

// A header of the given size: the fields of a BITMAPINFOHEADER, cut short or padded with zeros.
Bytes Header(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB,
             DWORD colorsUsed = 0, DWORD size = sizeof(BITMAPINFOHEADER)) {
  // Fields not named here are zero, biSizeImage among them, so no case gives the decoder a usable
  // image size. biSize holds the requested size even where no real header has it, which the
  // refusal cases rely on.
  BITMAPINFOHEADER header{.biSize = size,
                          .biWidth = width,
                          .biHeight = height,
                          .biPlanes = 1,
                          .biBitCount = bitCount,
                          .biCompression = compression,
                          .biClrUsed = colorsUsed};
  Bytes bytes(size);
  // Copies whichever is shorter. Size 16 ends right after biBitCount, so compression and
  // colorsUsed are dropped; size 124 takes all 40 bytes and leaves 84 zeros, where a case can then
  // write its masks.
  std::memcpy(bytes.data(), &header, std::min<std::size_t>(size, sizeof header));
  return bytes;
}

// A colour table of Colour(0), Colour(1)...
Bytes Table(int entries, std::size_t entrySize = sizeof(RGBQUAD)) {
  Bytes bytes;
  for (int i = 0; i < entries; ++i) {
    std::uint32_t c = Colour(i);
    // Entries are stored blue, green, red: Colour(5), 0x400505, becomes 05 05 40.
    bytes.insert(bytes.end(),
                 {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)});
    // Only the 4-byte RGBQUAD form has a reserved byte; the 3-byte entries of a core header follow
    // each other without one.
    if (entrySize == sizeof(RGBQUAD)) bytes.push_back(0);
  }
  return bytes;
}

// A 40-byte header and a table of that many colours, as biClrUsed says.
Bytes Info(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB, int colours = 16) {
  // The same number goes into biClrUsed and into the table, so the two agree. The default of 16
  // holds for 8-bit pictures too, where an index of 16 or more then lies beyond the table.
  return Header(width, height, bitCount, compression, colours) + Table(colours);
}

// The 12-byte core header of OS/2 1.x, with 3-byte colour entries.
Bytes CoreInfo(WORD width, WORD height, WORD bitCount) {
  Bytes header{12, 0, 0, 0};
  for (WORD field : {width, height, WORD{1}, bitCount})
    header.insert(header.end(), {static_cast<BYTE>(field), static_cast<BYTE>(field >> 8)});
  // A core header has no field for a colour count, so the table must be full: 4 bits give 16
  // entries of 3 bytes, 48 in all. Above 8 bits there is no table.
  return bitCount <= 8 ? header + Table(1 << bitCount, 3) : header;
}

// A size above the current one would pad with zeros instead of cutting, so callers pass at most
// the present size.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The new bytes must fit inside the old ones, because the copy does not grow the vector. Offset 12
// reaches biPlanes, and offset 40 the masks of a 124-byte header.
Bytes Overwritten(Bytes bytes, std::size_t offset, const Bytes& with) {
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// Rows top-down, one character a pixel: a hex digit is that colour table entry, '.' black.
Pixels Indexed(std::initializer_list<std::string_view> rows) {
  Pixels pixels;
  // Digits give 0 to 9 and lower-case letters go on from 10, so 'b' is entry 11. An upper-case
  // letter would come out as a wrong index.
  for (std::string_view row : rows)
    for (char c : row)
      pixels.push_back(c == '.' ? 0 : Colour(c <= '9' ? c - '0' : c - 'a' + 10));
  return pixels;
}

// One DIB and the picture it must give. The expected pixels run top-down as 0xRRGGBB, width times
// height of them, whatever the row order in bits.
struct DecodeCase {
  const char* name;
  Bytes info;
  Bytes bits;
  int width;
  int height;
  Pixels expected;
};

// The DIB as a bitmap keeps it, given no more rows than CreateDIBitmap gives it.
KeptDib Kept(const Bytes& info, const Bytes& bits) {
  auto shape = ReadDibShape(info);
  // ASSERT_TRUE cannot be used in a function that returns a value, so the code below goes on to
  // use the shape. The info must therefore be one that ReadDibShape accepts.
  EXPECT_TRUE(shape) << shape.error();
  // Bytes beyond the rows are cut off, but short data is passed on as short as it is, so that the
  // kept form also has to cope with missing and broken rows.
  return KeptDib(info, Cut(bits, std::min(bits.size(), shape->bitsBytes)), *shape);
}

// A DIB that a bitmap keeps decodes to the same pixels as the DIB itself.
void ExpectKeptAlike(const Bytes& info, const Bytes& bits, const win::Surface& decoded) {
  // Compares with what DecodeDib gave rather than with a written picture, so that it also serves
  // the fuzzer inputs, whose pixels nobody has listed.
  win::Surface kept = Kept(info, bits).Decode();
  EXPECT_EQ(kept.width, decoded.width);
  EXPECT_EQ(kept.height, decoded.height);
  EXPECT_EQ(kept.pixels, decoded.pixels) << "kept by a bitmap";
}

void ExpectDecodes(const DecodeCase& c) {
  SCOPED_TRACE(c.name);
  // Copies of exactly the given sizes, so that the address sanitizer sees any read past them.
  Bytes info = c.info;
  Bytes bits = c.bits;
  auto surface = DecodeDib(info, bits);
  // The lines below need a surface. A failure here returns from this helper only, so the caller's
  // loop still runs its remaining cases.
  ASSERT_TRUE(surface) << surface.error();
  EXPECT_EQ(surface->width, c.width);
  EXPECT_EQ(surface->height, c.height);
  EXPECT_EQ(surface->pixels, c.expected);
  ExpectKeptAlike(info, bits, *surface);
}

// The data is a series of byte pairs. A first byte above 0 repeats the second that many times;
// after a 0, the second byte means end of line (0), end of bitmap (1), a delta with two more bytes
// (2), or that many literal pixels (3 and up), padded to an even number of bytes. The first code
// draws the bottom row.
TEST(DibDecoderTest, RunLengthEncodingFollowsItsCodes) {
  // In the first delta case, {1, 1} draws column 0 and leaves the position at column 1; the delta
  // 2, 1 moves to column 3 one row up, where {1, 2} draws. A delta may land exactly on the width,
  // as 1 + 1 = 2 does in a row of 2, and what follows is then clipped until the end of line.
  // Landing further right, or on a row that does not exist, ends the picture, and later codes draw
  // nothing. Pixels clipped at a row end are dropped and do not wrap into the next row.
  const DecodeCase cases[] = {
      {"an RLE8 run past the row end is clipped",
       Info(4, 2, 8, BI_RLE8),
       {6, 1, 0, 0, 2, 2, 0, 1},
       4,
       2,
       Indexed({"22..", "1111"})},
      {"an RLE4 run alternates its two pixels and is clipped at the row end",
       Info(3, 1, 4, BI_RLE4),
       {5, 0x12, 0, 1},
       3,
       1,
       Indexed({"121"})},
      {"an RLE8 absolute run of odd length is padded to a word",
       Info(5, 1, 8, BI_RLE8),
       {0, 3, 1, 2, 3, 0, 2, 4, 0, 1},
       5,
       1,
       Indexed({"12344"})},
      {"an RLE4 absolute run of 5 pixels takes 3 bytes and a pad byte",
       Info(8, 1, 4, BI_RLE4),
       {0, 5, 0x12, 0x34, 0x50, 0, 2, 0x66, 0, 1},
       8,
       1,
       Indexed({"1234566."})},
      {"an RLE4 absolute run of 3 pixels takes 2 bytes and no pad",
       Info(5, 1, 4, BI_RLE4),
       {0, 3, 0x12, 0x30, 1, 0x77, 0, 1},
       5,
       1,
       Indexed({"1237."})},
      {"an absolute run past the row end is clipped",
       Info(2, 2, 8, BI_RLE8),
       {0, 3, 1, 2, 3, 0, 0, 0, 1, 4, 0, 1},
       2,
       2,
       Indexed({"4.", "12"})},
      {"rows one pixel too long, then end of bitmap without end of line",
       Info(3, 2, 4, BI_RLE4),
       {4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1},
       3,
       2,
       Indexed({"345", "121"})},
      {"end of line goes to the start of the next row up",
       Info(2, 2, 8, BI_RLE8),
       {1, 1, 0, 0, 1, 2, 0, 1},
       2,
       2,
       Indexed({"2.", "1."})},
      {"a delta moves right and up, skipping pixels that stay black",
       Info(4, 2, 8, BI_RLE8),
       {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
       4,
       2,
       Indexed({"...2", "1..."})},
      {"a delta to the row end is allowed",
       Info(2, 2, 8, BI_RLE8),
       {1, 1, 0, 2, 1, 0, 1, 5, 0, 0, 1, 2},
       2,
       2,
       Indexed({"2.", "1."})},
      {"a delta past the right edge ends the picture",
       Info(4, 2, 8, BI_RLE8),
       {1, 1, 0, 2, 4, 0, 1, 2, 0, 0, 1, 3},
       4,
       2,
       Indexed({"....", "1..."})},
      {"a delta above the top row ends the picture",
       Info(2, 2, 8, BI_RLE8),
       {1, 1, 0, 2, 0, 2, 1, 3},
       2,
       2,
       Indexed({"..", "1."})},
      {"end of bitmap early leaves the rest black",
       Info(3, 2, 8, BI_RLE8),
       {2, 1, 0, 1, 3, 2},
       3,
       2,
       Indexed({"...", "11."})},
      {"data that breaks off inside a code ends the picture",
       Info(3, 1, 8, BI_RLE8),
       {2, 1, 0},
       3,
       1,
       Indexed({"11."})},
      {"an absolute run cut short draws the pixels it has",
       Info(5, 1, 8, BI_RLE8),
       {0, 5, 1, 2},
       5,
       1,
       Indexed({"12..."})},
      {"an RLE4 absolute run cut short draws the pixels it has",
       Info(5, 1, 4, BI_RLE4),
       {0, 5, 0x12},
       5,
       1,
       Indexed({"12..."})},
      {"a delta cut short ends the picture",
       Info(3, 1, 8, BI_RLE8),
       {1, 1, 0, 2, 1},
       3,
       1,
       Indexed({"1.."})},
      {"no end codes at all", Info(3, 2, 8, BI_RLE8), {3, 1}, 3, 2, Indexed({"...", "111"})},
      {"codes after the top row are ignored",
       Info(2, 1, 8, BI_RLE8),
       {2, 1, 0, 0, 2, 2},
       2,
       1,
       Indexed({"11"})},
      {"empty data gives a black picture", Info(2, 1, 8, BI_RLE8), {}, 2, 1, Indexed({".."})},
      {"an RLE8 index beyond the colour table is black",
       Info(3, 1, 8, BI_RLE8, 2),
       {1, 0, 1, 1, 1, 5, 0, 1},
       3,
       1,
       Indexed({"01."})},
      {"an RLE4 index beyond the colour table is black",
       Info(2, 1, 4, BI_RLE4, 3),
       {2, 0x2f, 0, 1},
       2,
       1,
       Indexed({"2."})},
  };
  for (const DecodeCase& c : cases)
    ExpectDecodes(c);
}

// Rows take a multiple of 4 bytes, so five 8-bit pixels fill 8. Missing pad bytes at the very end
// do no harm: the padding case has 14 bytes instead of 16 and still shows its second row whole.
TEST(DibDecoderTest, UncompressedRowsInEveryDepth) {
  // Channels are scaled to 255 and rounded to the nearest level: in 5-5-5, level 3 gives 3 * 255 /
  // 31 = 24.7, so 0x19, and in 5-6-5, green level 1 gives 255 / 63 = 4.05, so 0x04. Masks apply to
  // the little-endian pixel: 11 22 33 44 is 0x44332211, and a red mask of 0x0000FF takes 0x11 from
  // it. A table entry with only two of its bytes present counts as missing and gives black.
  const DecodeCase cases[] = {
      {"1x1 at 1 bit", Info(1, 1, 1, BI_RGB, 2), {0x80, 0, 0, 0}, 1, 1, Indexed({"1"})},
      {"1x1 at 4 bits", Info(1, 1, 4), {0x70, 0, 0, 0}, 1, 1, Indexed({"7"})},
      {"1x1 at 8 bits", Info(1, 1, 8, BI_RGB, 256), {5, 0, 0, 0}, 1, 1, Indexed({"5"})},
      {"1x1 at 16 bits", Header(1, 1, 16), {0xFF, 0x7F, 0, 0}, 1, 1, {0xFFFFFF}},
      {"1x1 at 24 bits", Header(1, 1, 24), {0x56, 0x34, 0x12, 0}, 1, 1, {0x123456}},
      {"1x1 at 32 bits, the top byte ignored",
       Header(1, 1, 32),
       {0x56, 0x34, 0x12, 0xFF},
       1,
       1,
       {0x123456}},
      {"1 bit through its 2-entry table, high bit first",
       Info(10, 1, 1, BI_RGB, 2),
       {0b10110000, 0b01000000, 0, 0},
       10,
       1,
       Indexed({"1011000001"})},
      {"4 bits with an odd width", Info(3, 1, 4), {0x12, 0x30, 0, 0}, 3, 1, Indexed({"123"})},
      {"an index beyond the colour table is black",
       Info(3, 1, 8, BI_RGB, 2),
       {1, 0, 9, 0},
       3,
       1,
       Indexed({"10."})},
      {"a 4-bit index beyond a 12-entry table is black",
       Info(2, 1, 4, BI_RGB, 12),
       {0xBC, 0, 0, 0},
       2,
       1,
       Indexed({"b."})},
      {"rows are bottom-up for a positive height",
       Info(2, 2, 8),
       {1, 2, 0, 0, 3, 4, 0, 0},
       2,
       2,
       Indexed({"34", "12"})},
      {"rows are top-down for a negative height",
       Info(2, -2, 8),
       {1, 2, 0, 0, 3, 4, 0, 0},
       2,
       2,
       Indexed({"12", "34"})},
      {"rows are padded to 4 bytes",
       Info(5, 2, 8),
       {1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0},
       5,
       2,
       Indexed({"6789a", "12345"})},
      {"short data: missing rows stay black and a cut row keeps its whole pixels",
       Info(3, 3, 8),
       {1, 2, 3, 0, 4, 5},
       3,
       3,
       Indexed({"...", "45.", "123"})},
      {"short top-down data fills from the top",
       Info(2, -2, 8),
       {1, 2},
       2,
       2,
       Indexed({"12", ".."})},
      {"a 24-bit pixel cut in the middle is not drawn",
       Header(2, 1, 24),
       {0x01, 0x02, 0x03, 0x04, 0x05},
       2,
       1,
       {0x030201, 0}},
      {"no data gives a black picture", Info(2, 1, 8), {}, 2, 1, Indexed({".."})},
      {"16 bits BI_RGB are 5-5-5, rounded to the nearest level, the top bit ignored",
       Header(4, 1, 16),
       {0x01, 0x00, 0x03, 0x00, 0x00, 0x7C, 0xFF, 0xFF},
       4,
       1,
       {0x000008, 0x000019, 0xFF0000, 0xFFFFFF}},
      {"16-bit BI_BITFIELDS 5-6-5",
       Header(2, 1, 16, BI_BITFIELDS) + Words({0xF800, 0x07E0, 0x001F}),
       {0xE0, 0x07, 0x20, 0x00},
       2,
       1,
       {0x00FF00, 0x000400}},
      {"32-bit BI_BITFIELDS in another channel order",
       Header(1, 1, 32, BI_BITFIELDS) + Words({0x0000FF, 0x00FF00, 0xFF0000}),
       {0x11, 0x22, 0x33, 0x44},
       1,
       1,
       {0x112233}},
      {"BI_BITFIELDS masks inside a 124-byte header",
       Overwritten(Header(1, 1, 16, BI_BITFIELDS, 0, 124), 40, Words({0x001F, 0x03E0, 0x7C00})),
       {0x1F, 0x00},
       1,
       1,
       {0xFF0000}},
      {"a colour mask of 0 gives 0 in its channel",
       Header(1, 1, 32, BI_BITFIELDS) + Words({0xFF0000, 0, 0x0000FF}),
       {0x33, 0x22, 0x11, 0},
       1,
       1,
       {0x110033}},
      {"a 12-byte core header has 3-byte colour entries",
       CoreInfo(3, 1, 4),
       {0x1F, 0x20, 0, 0},
       3,
       1,
       Indexed({"1f2"})},
      {"a 16-byte header implies BI_RGB and a full colour table",
       Header(2, 1, 8, BI_RGB, 0, 16) + Table(256),
       {200, 3, 0, 0},
       2,
       1,
       {Colour(200), Colour(3)}},
      {"a 108-byte header has its colour table behind it",
       Header(2, 1, 8, BI_RGB, 4, 108) + Table(4),
       {3, 1, 0, 0},
       2,
       1,
       Indexed({"31"})},
      {"colour entries cut off by the end of the info are black",
       Header(2, 1, 8, BI_RGB, 4) + Table(3) + Bytes{1, 2},
       {2, 3, 0, 0},
       2,
       1,
       Indexed({"2."})},
      {"a table of more than 256 entries is read up to 256",
       Info(2, 1, 8, BI_RGB, 300),
       {255, 0, 0, 0},
       2,
       1,
       {Colour(255), Colour(0)}},
  };
  for (const DecodeCase& c : cases)
    ExpectDecodes(c);
}

// A bitmap keeps rows of whole-byte pixels without the runs of one pixel at their ends, and gives
// back the same pixels; other DIBs it keeps whole.
TEST(DibDecoderTest, KeptRowsLoseTheRunsAtTheirEndsAndDecodeTheSame) {
  // Pairs a DIB with the number of pixel bytes left once the runs at the row ends are gone, summed
  // over its rows.
  struct KeptCase {
    DecodeCase decode;
    std::size_t rowBytes;  // that the bitmap keeps
  };
  // In the first case, 1 1 1 2 3 3 loses three pixels on the left and two on the right and keeps 1
  // byte; the row of 4s keeps none. In 1 2 3 4 5 6 the runs are one pixel long, yet they go as
  // well, which leaves 4 bytes. In the 24-bit case the first five bytes are equal, but the second
  // pixel differs from the first, so the two middle pixels stay, 2 * 3 bytes. The 4-bit row keeps
  // its 4 bytes although its pixels are all alike.
  const KeptCase cases[] = {
      {{"8 bits: runs at both ends, a row all one pixel, a row without runs",
        Info(6, -3, 8),
        {1, 1, 1, 2, 3, 3, 0, 0, 4, 4, 4, 4, 4, 4, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0},
        6,
        3,
        Indexed({"111233", "444444", "123456"})},
       1 + 0 + 4},
      {{"24 bits: pixels are compared whole, not byte by byte",
        Header(4, 1, 24),
        {1, 1, 1, 1, 1, 2, 1, 1, 2, 5, 5, 5},
        4,
        1,
        {0x010101, 0x020101, 0x020101, 0x050505}},
       3 * 2},
      {{"16 bits, bottom-up, a run of two at the start and one pixel between",
        Header(4, 2, 16),
        {0x00, 0x7C, 0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0},
        4,
        2,
        {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x00FF00}},
       2},
      {{"32 bits, a row cut short keeps its whole pixels, a missing row stays black",
        Header(3, -3, 32),
        {7, 7, 7, 0, 7, 7, 7, 0, 9, 9, 9, 0, 3, 3, 3, 0, 4, 4},
        3,
        3,
        {0x070707, 0x070707, 0x090909, 0x030303, 0, 0, 0, 0, 0}},
       0},
      {{"4 bits are kept whole", Info(4, 1, 4), {0x11, 0x11, 0, 0}, 4, 1, Indexed({"1111"})}, 4},
  };
  for (const KeptCase& c : cases) {
    ExpectDecodes(c.decode);
    // Checked on its own because a bitmap that kept its rows whole would pass the pixel comparison
    // too.
    EXPECT_EQ(Kept(c.decode.info, c.decode.bits).RowBytes(), c.rowBytes) << c.decode.name;
  }
}

TEST(DibDecoderTest, RefusesHeadersItCannotDecode) {
  // The error is compared word for word, so a change of wording in the decoder has to be made here
  // as well.
  struct Case {
    const char* name;
    Bytes info;
    const char* error;
  };
  // The size cases sit at the edges of the arithmetic. 16385 x 16384 is 268451840, just 16384
  // above 2^28. A row of 0x7FFFFFFF pixels at 4 bytes each does not fit in 32 bits, and INT32_MIN
  // has no positive counterpart in 32 bits, yet the message must give its magnitude, 2147483648.
  // The cut infos stop one byte short: 39 of 40, 11 of 12 and 3 of the 4 bytes of the size field.
  const Case cases[] = {
      {"width 0", Info(0, 1, 8), "DIB width 0 is not positive"},
      {"negative width", Info(-5, 1, 8), "DIB width -5 is not positive"},
      {"height 0", Info(1, 0, 8), "DIB height is 0"},
      {"2 bits per pixel", Info(1, 1, 2, BI_RGB, 4), "2 bits per pixel not supported"},
      {"64 bits per pixel", Header(1, 1, 64), "64 bits per pixel not supported"},
      {"2 planes", Overwritten(Info(1, 1, 8), 12, {2, 0}), "DIB has 2 planes; it must have 1"},
      {"BI_RLE8 at 4 bits", Info(1, 1, 4, BI_RLE8), "BI_RLE8 compression with 4 bits per pixel"},
      {"BI_RLE4 at 8 bits", Info(1, 1, 8, BI_RLE4), "BI_RLE4 compression with 8 bits per pixel"},
      {"compressed rows top-down", Info(1, -1, 8, BI_RLE8), "compressed DIB cannot be top-down"},
      {"BI_BITFIELDS at 24 bits", Header(1, 1, 24, BI_BITFIELDS) + Words({1, 2, 4}),
       "BI_BITFIELDS with 24 bits per pixel"},
      {"compression 3 under an OS/2 2.x header", Header(1, 1, 16, BI_BITFIELDS, 0, 64),
       "compression 3 not supported with a 64-byte header"},
      {"compression 4", Header(1, 1, 24, 4), "compression 4 not supported"},
      {"BI_BITFIELDS without its masks", Header(1, 1, 16, BI_BITFIELDS) + Bytes(8),
       "BI_BITFIELDS masks cut short"},
      {"a header size Windows never wrote", Header(1, 1, 8, BI_RGB, 0, 66),
       "unsupported DIB header size 66"},
      {"a header size below any header", Header(1, 1, 8, BI_RGB, 0, 8),
       "unsupported DIB header size 8"},
      {"info shorter than its header", Cut(Info(1, 1, 8), 39), "DIB header cut short"},
      {"info shorter than a size field", Bytes{40, 0, 0}, "DIB header cut short"},
      {"a core header cut short", Cut(CoreInfo(1, 1, 8), 11), "DIB header cut short"},
      {"more than 2^28 pixels", Header(16385, 16384, 1),
       "DIB of 16385x16384 has more than 268435456 pixels"},
      {"a width whose rows would take more than 4 GB", Header(0x7FFFFFFF, 1, 32),
       "DIB of 2147483647x1 has more than 268435456 pixels"},
      {"the most negative height", Header(1, INT32_MIN, 24),
       "DIB of 1x2147483648 has more than 268435456 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cutting a vector leaves its old, larger buffer in place. The copy gets a buffer of its own,
    // so a read past the shortened info can be noticed.
    Bytes info = c.info;
    // Enough for a 1x1 picture at each depth used here, so those refusals must come from the info
    // and not from missing pixels.
    Bytes bits(16);
    auto surface = DecodeDib(info, bits);
    // This stands in the test body itself, so a case that decodes by mistake ends the whole test,
    // unlike a failure inside ExpectDecodes.
    ASSERT_FALSE(surface);
    EXPECT_EQ(surface.error(), c.error);
  }
}

TEST(DibDecoderTest, ThePixelLimitCanBeLowered) {
  Bytes info = Header(10, 10, 24);
  // Ten 24-bit pixels take 30 bytes, padded to 32, and there are ten rows.
  Bytes bits(320);
  // The limit is inclusive: 100 pixels pass at 100 and are refused at 99.
  EXPECT_TRUE(DecodeDib(info, bits, 100));
  auto refused = DecodeDib(info, bits, 99);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "DIB of 10x10 has more than 99 pixels");
  // A limit above 2^28 still refuses more than 2^28 pixels.
  EXPECT_FALSE(DecodeDib(Header(16385, 16384, 1), bits, SIZE_MAX));
}

TEST(DibDecoderTest, InfoSizeCountsTheHeaderAndWhatDecodingReadsBehindIt) {
  auto sizeOf = [](const Bytes& info) {
    BITMAPINFOHEADER header;
    // A core header has only 12 bytes, so the rest of the struct stays unset and the result must
    // not depend on it. Its 16-bit fields also fall under other names: the bit count at offset 10
    // lands in the upper half of biHeight.
    std::memcpy(&header, info.data(), std::min(sizeof header, info.size()));
    return DibInfoSize(header);
  };
  struct Case {
    const char* name;
    Bytes info;
    std::size_t size;
  };
  // The size covers what decoding uses, not what the header announces: 300 colours count as 256,
  // and an unused table at 24 bits counts as nothing. Masks add 12 bytes behind a 40-byte header
  // but none to a 124-byte one, which contains them. The four bytes behind the 16-byte header land
  // where a longer header has biCompression; they must be ignored, which leaves 16 entries of 4
  // bytes.
  const Case cases[] = {
      {"8 bits with biClrUsed 0: 256 entries", Header(1, 1, 8), 40 + 1024},
      {"4 bits with biClrUsed 3", Header(1, 1, 4, BI_RGB, 3), 40 + 12},
      {"8 bits with biClrUsed 300: 256 counted", Header(1, 1, 8, BI_RGB, 300), 40 + 1024},
      {"1 bit with biClrUsed 0", Header(1, 1, 1), 40 + 8},
      {"24 bits: no table", Header(1, 1, 24), 40},
      {"24 bits with an unused table of 256", Header(1, 1, 24, BI_RGB, 256), 40},
      {"BI_BITFIELDS behind a 40-byte header", Header(1, 1, 16, BI_BITFIELDS), 52},
      {"BI_BITFIELDS inside a 124-byte header", Header(1, 1, 32, BI_BITFIELDS, 0, 124), 124},
      {"a 124-byte header at 8 bits", Header(1, 1, 8, BI_RGB, 0, 124), 124 + 1024},
      {"a core header at 8 bits", CoreInfo(1, 1, 8), 12 + 768},
      {"a core header at 24 bits", CoreInfo(1, 1, 24), 12},
      {"a 16-byte header reads no biClrUsed", Header(1, 1, 4, BI_RGB, 0, 16) + Bytes{2, 0, 0, 0},
       16 + 64},
      {"an unknown header size: only the size field", Header(1, 1, 8, BI_RGB, 0, 66), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sizeOf(c.info), c.size);
  }
}

// Inputs that the DIB fuzzer found within a minute each against decoders lacking one of their
// end-of-data checks (an absolute run, a delta, a row cut short, a colour table cut short), all
// of which then read past their buffers.
TEST(DibDecoderTest, FuzzerInputsDecodeOrFailCleanly) {
  std::filesystem::path inputs = VISTREL_SOURCE_DIR "/tests/platform/gdi/inputs";
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inputs)) {
    SCOPED_TRACE(entry.path().filename().string());
    // Binary mode keeps the bytes as stored; text mode on Windows would change line ends and could
    // stop early at a 0x1A byte.
    std::ifstream in(entry.path(), std::ios::binary);
    // With parentheses this line would declare a function. The braces still pick the iterator
    // constructor, because the iterators do not convert to bytes.
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    vistrel_test::PackedDib dib = vistrel_test::SplitPackedDib(bytes);
    // The lowered pixel limit refuses inputs whose headers claim a larger picture.
    auto surface = DecodeDib(dib.info, dib.bits, vistrel_test::kFuzzMaxPixels);
    if (surface) {
      // The width is widened before multiplying, so that the product is not computed in int.
      EXPECT_EQ(surface->pixels.size(), std::size_t(surface->width) * surface->height);
      ExpectKeptAlike(dib.info, dib.bits, *surface);
    } else {
      EXPECT_FALSE(surface.error().empty());
    }
    ++count;
  }
  // An empty folder would otherwise let the test pass without decoding anything.
  EXPECT_GT(count, 0u);
}

}  // namespace
