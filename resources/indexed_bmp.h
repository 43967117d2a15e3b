// Writes a palette picture as the bytes of a BMP file, for the programs that draw the built-in
// pictures at build time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vistrel::resources {

using Rgb = std::array<std::uint8_t, 3>;  // red, green, blue

// File header, 40-byte information header, the colour table, then the rows bottom-up, each
// padded to 4 bytes. bitCount is 1, 4 or 8; indexAt(x, y) gives the pixel at x, y counted from
// the top left corner.
template <class IndexAt>
std::vector<std::uint8_t> IndexedBmpFile(int width, int height, int bitCount,
                                         const std::vector<Rgb>& colours, IndexAt indexAt) {
  auto put16 = [](std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::vector<std::uint8_t>& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  };
  const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
  const auto bits = static_cast<unsigned>(bitCount);
  const auto count = static_cast<unsigned>(colours.size());
  const unsigned rowBytes = (w * bits + 31) / 32 * 4;
  const unsigned bitsOffset = 14 + 40 + count * 4;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, bitsOffset + rowBytes * h);
  put32(out, 0);
  put32(out, bitsOffset);
  put32(out, 40);
  put32(out, w);
  put32(out, h);
  put16(out, 1);
  put16(out, bits);
  put32(out, 0);  // BI_RGB
  put32(out, rowBytes * h);
  put32(out, 3780);  // 96 dots per inch
  put32(out, 3780);
  put32(out, count);
  put32(out, 0);  // all colours matter
  for (const Rgb& c : colours) {
    out.insert(out.end(), {c[2], c[1], c[0], 0});
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (unsigned x = 0; x < w; ++x) {
      // The first pixel of a byte is in its high bits.
      const unsigned shift = 8 - bits - (x * bits) % 8;
      row[x * bits / 8] |= static_cast<std::uint8_t>(indexAt(static_cast<int>(x), y) << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace vistrel::resources
