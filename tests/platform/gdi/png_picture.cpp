/*
 * Reads through libpng's two-step simplified API: the header gives the size, then the pixels fill
 * a buffer made from it. A failure at either step returns the path and libpng's message instead of
 * a picture.
 */
#include "tests/platform/gdi/png_picture.h"

#include <png.h>

#include <bit>

namespace vistrel_test {

std::expected<PngPicture, std::string> ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return std::unexpected(path.string() + ": " + image.message);
  // Blue, green, red, alpha in memory make 0xAARRGGBB words on a little-endian machine.
  static_assert(std::endian::native == std::endian::little);
  image.format = PNG_FORMAT_BGRA;
  PngPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                     std::vector<std::uint32_t>(std::size_t{image.width} * image.height)};
  // A row stride of 0 means top-down rows without gaps, which is how the vector is sized.
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(path.string() + ": " + message);
  }
  return picture;
}

}  // namespace vistrel_test
