/*
 * Builds small .BMP files in memory, byte by byte, and tells what colour each of their pixels
 * should show. QuarteredPicture fills in a palette and pixels, a test may then alter fields, and
 * BmpBytes writes the result without checking it, so contradictory headers come out as asked.
 * Numbers go out low byte first, whatever the host's byte order. ColorAt reads the same
 * description and not the file, which keeps the expected colour independent of the written bytes.
 */
#include "tests/engine/test_picture.h"

#include <cstring>

namespace vistrel::testing {

namespace {

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string PixelRows(const TestPicture& p) {
  std::size_t stride = (static_cast<std::size_t>(p.width) * p.bitCount + 31) / 32 * 4;
  std::string rows;
  for (int r = 0; r < p.height; ++r) {
    // Row r of the file holds row y of the picture: of 4 bottom-up rows, the first is y = 3.
    int y = p.topDown ? r : p.height - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < p.width; ++x) {
      std::uint32_t v = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      std::size_t bit = static_cast<std::size_t>(x) * p.bitCount;
      auto& byte = reinterpret_cast<std::uint8_t&>(row[bit / 8]);
      if (p.bitCount == 24) {
        row[bit / 8] = static_cast<char>(v & 0xFF);
        row[bit / 8 + 1] = static_cast<char>((v >> 8) & 0xFF);
        row[bit / 8 + 2] = static_cast<char>((v >> 16) & 0xFF);
      } else {
        // The leftmost pixel takes the highest bits: at 4 bits, x = 1 starts at bit 4 and gets
        // shift 0, the low half of the byte.
        int shift = 8 - p.bitCount - static_cast<int>(bit % 8);
        byte = static_cast<std::uint8_t>(byte | (v << shift));
      }
    }
    rows += row;
  }
  return rows;
}

}  // namespace

std::string BmpBytes(const TestPicture& p) {
  std::string bits = p.rawBits ? *p.rawBits : PixelRows(p);
  std::uint32_t tableBytes = static_cast<std::uint32_t>(p.palette.size()) * 4;
  std::uint32_t offBits = 14 + 40 + tableBytes + p.gapBeforePixels;
  std::string out = "BM";
  Put32(out, offBits + static_cast<std::uint32_t>(bits.size()));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.topDown ? -p.height : p.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(p.bitCount));
  Put32(out, p.compression);
  Put32(out, static_cast<std::uint32_t>(bits.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, p.clrUsed.value_or(static_cast<std::uint32_t>(p.palette.size())));
  Put32(out, 0);
  for (std::uint32_t color : p.palette)
    Put32(out, color);
  // The filler is not zero, so a gap taken for 8-bit pixels shows up as index 90 and cannot pass
  // for colour 0.
  out.append(p.gapBeforePixels, '\x5A');
  return out + bits;
}

TestPicture QuarteredPicture(int width, int height, int bitCount,
                             const std::vector<std::uint32_t>& colors) {
  TestPicture p{.width = width, .height = height, .bitCount = bitCount};
  if (bitCount <= 8) {
    p.palette.assign(std::size_t{1} << bitCount, 0);
    std::memcpy(p.palette.data(), colors.data(),
                std::min(colors.size(), p.palette.size()) * sizeof(std::uint32_t));
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::size_t quarter = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
      // At 1 bit the cap is 1, so both bottom quarters take index 1; from 2 bits up it is 3 and
      // changes nothing.
      quarter = std::min(quarter, (std::size_t{1} << std::min(bitCount, 2)) - 1);
      p.pixels.push_back(bitCount == 24 ? colors[quarter] : static_cast<std::uint32_t>(quarter));
    }
  }
  return p;
}

std::uint32_t ColorAt(const TestPicture& p, int x, int y) {
  std::uint32_t v = p.pixels[static_cast<std::size_t>(y) * p.width + x];
  return p.bitCount == 24 ? v : p.palette[v];
}

}  // namespace vistrel::testing
