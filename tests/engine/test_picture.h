// Pictures for the display engine's tests, written as .BMP files: small, with the header fields
// a test wants to get wrong on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::testing {

struct TestPicture {
  int width = 1;
  int height = 1;
  int bitCount = 8;
  std::vector<std::uint32_t> palette{};  // 0x00RRGGBB entries
  // Top row first: palette indices, or 0x00RRGGBB colours at 24 bits.
  std::vector<std::uint32_t> pixels{};
  bool topDown = false;
  std::optional<std::uint32_t> clrUsed{};  // biClrUsed; by default the palette's size
  std::uint32_t gapBeforePixels = 0;       // bytes between colour table and pixels (bfOffBits)
  std::uint32_t compression = 0;
  std::optional<std::string> rawBits{};  // pixel data as it is, instead of pixels
};

// The whole .BMP file.
std::string BmpBytes(const TestPicture& picture);

// A picture of four quarters in the colours (top left, top right, bottom left, bottom right),
// which shows at once whether it is upright and unmirrored. Below 24 bits the colours are the
// first four palette entries.
TestPicture QuarteredPicture(int width, int height, int bitCount,
                             const std::vector<std::uint32_t>& colors);

// The colour of picture pixel (x, y), 0-based from the top left.
std::uint32_t ColorAt(const TestPicture& picture, int x, int y);

}  // namespace vistrel::testing
