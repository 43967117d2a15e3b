// Draws the maker's built-in picture: a 256-colour landscape, 400 x 300 pixels, whose sun, hills
// and frame make every effect easy to follow (nothing in it is symmetric). Written as a BMP file
// to the path given on the command line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "resources/indexed_bmp.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct Rgb {
  int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

// Palette: 0..127 sky from deep blue to orange, 128..191 hills from light to dark green,
// 192..239 the sun from white to yellow-orange, 240..254 greys, 255 white.
Rgb PaletteEntry(int i) {
  if (i < 128) return Mix({20, 40, 140}, {250, 160, 70}, i / 127.0);
  if (i < 192) return Mix({120, 200, 90}, {20, 70, 30}, (i - 128) / 63.0);
  if (i < 240) return Mix({255, 255, 230}, {250, 170, 20}, (i - 192) / 47.0);
  if (i < 255) return Mix({40, 40, 40}, {220, 220, 220}, (i - 240) / 14.0);
  return {255, 255, 255};
}

int PixelAt(int x, int y) {  // y from the top
  if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) return 255;
  if (x < 8 || y < 8 || x >= kWidth - 8 || y >= kHeight - 8) return 242;
  double sunDistance = std::hypot(x - 95.0, y - 85.0);
  if (sunDistance < 48) return 192 + static_cast<int>(sunDistance) * 47 / 48;
  double ridge = 190 + 35 * std::sin(x / 37.0) + 20 * std::sin(x / 11.0 + 1.3) - x * 0.12;
  if (y > ridge) return 128 + std::min(63, static_cast<int>((y - ridge) * 63 / (kHeight - ridge)));
  return std::min(127, y * 127 / 200);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.BMP\n", argv[0]);
    return 2;
  }
  std::vector<vistrel::resources::Rgb> colours;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = PaletteEntry(i);
    colours.push_back({static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                       static_cast<std::uint8_t>(c.b)});
  }
  const std::vector<std::uint8_t> out =
      vistrel::resources::IndexedBmpFile(kWidth, kHeight, 8, colours, PixelAt);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
