/*
 * Turns a PNG file into rows of plain colours and can enlarge the result by a whole factor, so
 * that checks compare pixels alone.
 */
#include "tests/saver/screenshot.h"

#include "tests/platform/gdi/png_picture.h"

namespace vistrel::testing {

std::expected<Screenshot, std::string> ReadScreenshot(const std::string& path) {
  auto picture = vistrel_test::ReadPng(path);
  if (!picture) return std::unexpected(picture.error());
  Screenshot shot{picture->width, picture->height, std::move(picture->pixels)};
  // Clears the top byte, so that 0xFFFF0000 and 0x00FF0000 compare as the same red.
  for (std::uint32_t& pixel : shot.pixels)
    pixel &= 0x00FFFFFF;
  return shot;
}

Screenshot Magnified(const Screenshot& shot, int n) {
  Screenshot out{shot.width * n, shot.height * n, {}};
  out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // Integer division repeats each source pixel: with n = 3, columns 0 to 2 all read source
    // column 0.
    for (int x = 0; x < out.width; ++x)
      out.pixels.push_back(shot.At(x / n, y / n));
  }
  return out;
}

}  // namespace vistrel::testing
