#include "tests/saver/screenshot.h"

#include <png.h>

namespace vistrel::testing {

std::expected<Screenshot, std::string> ReadScreenshot(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return std::unexpected(path + ": " + image.message);
  image.format = PNG_FORMAT_BGRA;
  Screenshot shot{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  shot.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, shot.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::unexpected(path + ": " + image.message);
  }
  for (std::uint32_t& pixel : shot.pixels)
    pixel &= 0x00FFFFFF;
  return shot;
}

}  // namespace vistrel::testing
