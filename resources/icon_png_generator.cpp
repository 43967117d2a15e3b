// Draws the program's icon "A" (icon_a.art) as a PNG file of SIZE x SIZE pixels for the desktop's
// icon theme: each pixel of the art becomes a square of pixels, and what is transparent in the
// art is transparent in the PNG. Usage: icon_png_generator ART SIZE OUT.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/user/resources.h"

namespace {

// The RGBA rows of the art scaled to size x size.
std::vector<png_byte> Scaled(const platform::ArtImage& art, int size) {
  std::vector<png_byte> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    int artY = y * art.pixels.height / size;
    const std::uint32_t* row = art.pixels.Row(artY);
    for (int x = 0; x < size; ++x) {
      int artX = x * art.pixels.width / size;
      std::uint32_t colour = row[artX];
      bool opaque = art.opaque[static_cast<std::size_t>(artY) * art.pixels.width + artX];
      png_byte* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out[0] = static_cast<png_byte>(colour >> 16);
      out[1] = static_cast<png_byte>(colour >> 8);
      out[2] = static_cast<png_byte>(colour);
      out[3] = opaque ? 255 : 0;
    }
  }
  return rgba;
}

bool WritePng(const std::vector<png_byte>& rgba, int size, const char* path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icon_png_generator ART SIZE OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "icon_png_generator: cannot read %s\n", argv[1]);
    return 1;
  }
  auto art = platform::ParseArtImage(text.str());
  if (!art) {
    std::fprintf(stderr, "icon_png_generator: %s: %s\n", argv[1], art.error().c_str());
    return 1;
  }
  int size = std::atoi(argv[2]);
  if (size <= 0 || !WritePng(Scaled(*art, size), size, argv[3])) {
    std::fprintf(stderr, "icon_png_generator: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
