/*
 * Decodes a PNG into a Screenshot, passes a read error on unchanged, and clears each pixel's top
 * byte so that colours compare as 0x00RRGGBB.
 */
#include "tests/saver/screenshot.h"

#include "tests/platform/gdi/png_picture.h"

namespace vistrel::testing {

std::expected<Screenshot, std::string> ReadScreenshot(const std::string& path) {
  auto picture = vistrel_test::ReadPng(path);
  if (!picture) return std::unexpected(picture.error());
  Screenshot shot{picture->width, picture->height, std::move(picture->pixels)};
  for (std::uint32_t& pixel : shot.pixels)
    pixel &= 0x00FFFFFF;
  return shot;
}

}  // namespace vistrel::testing
