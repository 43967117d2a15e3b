// Classic BMP files: the 14-byte file header, the 40-byte information header, the colour table of
// an 8-bit picture and the rows bottom-up, each padded to four bytes.
#include "photo/internal/image.h"

namespace vistrel::photo::internal {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kTableColors = 256;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t RowBytes(int width, int bitCount) {
  return (static_cast<std::uint32_t>(width) * bitCount + 31) / 32 * 4;
}

// The headers of a picture of bitCount bits and tableColors entries in its colour table.
std::vector<std::uint8_t> Headers(const Image& image, int bitCount, std::uint32_t tableColors) {
  std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * tableColors;
  std::uint32_t imageSize = RowBytes(image.width, bitCount) * image.height;
  std::vector<std::uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put(out, offset + imageSize, 4);
  Put(out, 0, 4);
  Put(out, offset, 4);
  Put(out, kInfoHeaderSize, 4);
  Put(out, static_cast<std::uint32_t>(image.width), 4);
  Put(out, static_cast<std::uint32_t>(image.height), 4);  // positive: rows bottom-up
  Put(out, 1, 2);
  Put(out, static_cast<std::uint32_t>(bitCount), 2);
  Put(out, 0, 4);  // BI_RGB
  Put(out, imageSize, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  // No count of colours used: the table is always full, so that the saver never takes a picture
  // of two or three colours for a black-and-white or a compressed one.
  Put(out, 0, 4);
  Put(out, 0, 4);
  return out;
}

}  // namespace

std::vector<std::uint8_t> WriteBmp24(const Image& image) {
  std::vector<std::uint8_t> out = Headers(image, 24, 0);
  std::uint32_t padding = RowBytes(image.width, 24) - image.width * 3;
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.rgb.data() + std::size_t(y) * image.width * 3;
    for (int x = 0; x < image.width; ++x) {
      out.push_back(row[3 * x + 2]);
      out.push_back(row[3 * x + 1]);
      out.push_back(row[3 * x]);
    }
    out.insert(out.end(), padding, 0);
  }
  return out;
}

std::vector<std::uint8_t> WriteBmp8(const Image& image, const Indexed& indexed) {
  std::vector<std::uint8_t> out = Headers(image, 8, kTableColors);
  std::size_t colors = indexed.palette.size() / 3;
  for (std::size_t i = 0; i < kTableColors; ++i) {
    for (int c = 2; c >= 0; --c)
      out.push_back(i < colors ? indexed.palette[3 * i + c] : 0);
    out.push_back(0);
  }
  std::uint32_t padding = RowBytes(image.width, 8) - image.width;
  for (int y = image.height - 1; y >= 0; --y) {
    auto row = indexed.indices.begin() + std::ptrdiff_t(y) * image.width;
    out.insert(out.end(), row, row + image.width);
    out.insert(out.end(), padding, 0);
  }
  return out;
}

}  // namespace vistrel::photo::internal
