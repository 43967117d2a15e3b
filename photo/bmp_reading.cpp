// Reading the pixels of an uncompressed BMP file, for BMP pictures the saver cannot show as they
// are (too many pixels, say) that are to be scaled down.
#include <cstdlib>

#include "photo/internal/image.h"

namespace vistrel::photo::internal {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

std::uint32_t Read(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | bytes[at + i];
  return value;
}

}  // namespace

std::expected<Decoded, std::string> DecodeBmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize)
    return std::unexpected("a BMP picture cut short in its header");
  std::uint32_t headerSize = Read(bytes, 14, 4);
  auto width = static_cast<std::int32_t>(Read(bytes, 18, 4));
  auto rawHeight = static_cast<std::int32_t>(Read(bytes, 22, 4));
  std::uint32_t bitCount = Read(bytes, 28, 2);
  std::uint32_t compression = Read(bytes, 30, 4);
  std::uint32_t used = Read(bytes, 46, 4);
  bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (headerSize < kInfoHeaderSize || compression != 0 ||
      !(indexed || bitCount == 24 || bitCount == 32)) {
    return std::unexpected("a kind of BMP picture that cannot be converted (" +
                           std::to_string(bitCount) + " bits, compression " +
                           std::to_string(compression) + ")");
  }
  std::int64_t height = std::abs(std::int64_t{rawHeight});
  if (width <= 0 || height == 0 || std::int64_t{width} * height > kMaxSourcePixels)
    return std::unexpected("a BMP picture of " + std::to_string(width) + "x" +
                           std::to_string(height) + " pixels, which cannot be taken");
  std::size_t tableAt = kFileHeaderSize + headerSize;
  std::size_t colors = indexed ? (used && used <= (1u << bitCount) ? used : 1u << bitCount) : 0;
  std::size_t rowBytes = (std::size_t(width) * bitCount + 31) / 32 * 4;
  std::size_t pixelsAt = Read(bytes, 10, 4);
  if (pixelsAt < tableAt + 4 * colors) pixelsAt = tableAt + 4 * colors;
  if (pixelsAt > bytes.size() || (bytes.size() - pixelsAt) / rowBytes < std::size_t(height))
    return std::unexpected("a damaged BMP picture (its pixels end early)");

  Decoded decoded;
  Image& image = decoded.image;
  image.width = width;
  image.height = static_cast<int>(height);
  image.rgb.resize(std::size_t(width) * height * 3);
  for (std::int64_t y = 0; y < height; ++y) {
    // Rows run bottom-up unless the height is negative.
    std::int64_t fileRow = rawHeight < 0 ? y : height - 1 - y;
    const std::uint8_t* row = bytes.data() + pixelsAt + fileRow * rowBytes;
    std::uint8_t* out = image.rgb.data() + y * width * 3;
    for (std::int32_t x = 0; x < width; ++x, out += 3) {
      const std::uint8_t* bgr;
      if (indexed) {
        unsigned bit = x * bitCount;
        unsigned index = row[bit / 8] >> (8 - bitCount - bit % 8) & ((1u << bitCount) - 1);
        static constexpr std::uint8_t kBlack[3] = {};
        bgr = index < colors && tableAt + 4 * index + 3 <= bytes.size()
                  ? bytes.data() + tableAt + 4 * index
                  : kBlack;
      } else {
        bgr = row + x * (bitCount / 8);
      }
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    }
  }
  return decoded;
}

}  // namespace vistrel::photo::internal
