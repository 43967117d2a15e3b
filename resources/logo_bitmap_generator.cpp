// Draws LogoBitmap, the band at the top of the configuration dialog: a small framed landscape
// and the word "Vistrel" in chiselled letters on the dialog's grey, 335 x 40 pixels in the 16
// colours of the standard palette. Written as the bytes of a 4-bit BMP file, one C initializer
// list, to the path given on the command line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "resources/indexed_bmp.h"

namespace {

constexpr int kWidth = 335;
constexpr int kHeight = 40;

// The 16 colours in palette order: black, the dark colours, light grey, dark grey, the bright
// colours, white.
enum Colour : std::uint8_t {
  kBlack,
  kDarkRed,
  kDarkGreen,
  kDarkYellow,
  kDarkBlue,
  kDarkMagenta,
  kDarkCyan,
  kLightGrey,
  kDarkGrey,
  kRed,
  kGreen,
  kYellow,
  kBlue,
  kMagenta,
  kCyan,
  kWhite
};
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{{0, 0, 0},
                                                                   {128, 0, 0},
                                                                   {0, 128, 0},
                                                                   {128, 128, 0},
                                                                   {0, 0, 128},
                                                                   {128, 0, 128},
                                                                   {0, 128, 128},
                                                                   {192, 192, 192},
                                                                   {128, 128, 128},
                                                                   {255, 0, 0},
                                                                   {0, 255, 0},
                                                                   {255, 255, 0},
                                                                   {0, 0, 255},
                                                                   {255, 0, 255},
                                                                   {0, 255, 255},
                                                                   {255, 255, 255}}};

using Picture = std::array<std::array<std::uint8_t, kWidth>, kHeight>;

void Put(Picture& p, int x, int y, std::uint8_t colour) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) p[y][x] = colour;
}

// A landscape in a raised frame: sky, sun, two hills.
void DrawPictureMotif(Picture& p, int left, int top, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool edgeTopLeft = x == 0 || y == 0;
      bool edgeBottomRight = x == width - 1 || y == height - 1;
      std::uint8_t c = edgeTopLeft ? kWhite : edgeBottomRight ? kDarkGrey : kBlack;
      if (x >= 2 && y >= 2 && x < width - 2 && y < height - 2) {
        int ix = x - 2, iy = y - 2, iw = width - 4, ih = height - 4;
        c = iy < ih / 2 ? kBlue : kCyan;
        int sx = ix - iw * 3 / 4, sy = iy - ih / 4;
        if (sx * sx + sy * sy <= 16) c = kYellow;
        // Hills as parabolas: a far one on the left, a near one on the right.
        int farTop = ih * 5 / 8 - 6 + ((ix - iw / 3) * (ix - iw / 3)) / 12;
        int nearTop = ih * 3 / 4 - 4 + ((ix - iw * 5 / 6) * (ix - iw * 5 / 6)) / 10;
        if (iy >= farTop) c = kGreen;
        if (iy >= nearTop) c = kDarkGreen;
      }
      Put(p, left + x, top + y, c);
    }
  }
}

// Letters of the word on a grid of 14 rows ("X" set), drawn at twice their size.
struct Glyph {
  int width;
  std::array<std::string_view, 14> rows;  // an empty row is blank
};

constexpr Glyph kV = {11,
                      {"XX.......XX", "XX.......XX", "XX.......XX", ".XX.....XX.", ".XX.....XX.",
                       ".XX.....XX.", "..XX...XX..", "..XX...XX..", "..XX...XX..", "...XX.XX...",
                       "...XX.XX...", "....XXX....", "....XXX....", ".....X....."}};
constexpr Glyph kI = {
    2, {"", "XX", "XX", "", "", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX"}};
constexpr Glyph kS = {7,
                      {"", "", "", "", "", ".XXXXX.", "XX...XX", "XX.....", ".XXX...", "...XXX.",
                       ".....XX", ".....XX", "XX...XX", ".XXXXX."}};
constexpr Glyph kT = {6,
                      {"", "", ".XX...", ".XX...", ".XX...", "XXXXX.", ".XX...", ".XX...", ".XX...",
                       ".XX...", ".XX...", ".XX...", ".XX.XX", "..XXX."}};
constexpr Glyph kR = {6,
                      {"", "", "", "", "", "XX.XX.", "XXX.XX", "XX....", "XX....", "XX....",
                       "XX....", "XX....", "XX....", "XX...."}};
constexpr Glyph kE = {7,
                      {"", "", "", "", "", ".XXXXX.", "XX...XX", "XX...XX", "XXXXXXX", "XX.....",
                       "XX.....", "XX.....", "XX...XX", ".XXXXX."}};
constexpr Glyph kL = {
    2, {"XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX", "XX"}};
constexpr const Glyph* kWord[] = {&kV, &kI, &kS, &kT, &kR, &kE, &kL};
constexpr int kScale = 2;
constexpr int kLetterGap = 2;

void DrawWord(Picture& p, int left, int top, int dx, int dy, std::uint8_t colour) {
  int x0 = left;
  for (const Glyph* g : kWord) {
    for (int row = 0; row < 14; ++row) {
      std::string_view line = g->rows[static_cast<std::size_t>(row)];
      for (int col = 0; col < static_cast<int>(line.size()); ++col) {
        if (line[static_cast<std::size_t>(col)] != 'X') continue;
        for (int sy = 0; sy < kScale; ++sy) {
          for (int sx = 0; sx < kScale; ++sx) {
            Put(p, x0 + col * kScale + sx + dx, top + row * kScale + sy + dy, colour);
          }
        }
      }
    }
    x0 += (g->width + kLetterGap) * kScale;
  }
}

Picture Draw() {
  Picture p;
  for (auto& row : p)
    row.fill(kLightGrey);
  DrawPictureMotif(p, 4, 4, 40, 32);
  // Chiselled: a white edge above and to the left, a grey one below and to the right.
  constexpr int kWordLeft = 54, kWordTop = 6;
  DrawWord(p, kWordLeft, kWordTop, -1, -1, kWhite);
  DrawWord(p, kWordLeft, kWordTop, 1, 1, kDarkGrey);
  DrawWord(p, kWordLeft, kWordTop, 0, 0, kDarkBlue);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: logo_bitmap_generator OUTPUT.inc\n");
    return 2;
  }
  const Picture picture = Draw();
  const std::vector<vistrel::resources::Rgb> colours(kPalette.begin(), kPalette.end());
  std::vector<std::uint8_t> bytes =
      vistrel::resources::IndexedBmpFile(kWidth, kHeight, 4, colours, [&](int x, int y) {
        return picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      });
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::fprintf(f, "0x%02x,%s", bytes[i], i % 16 == 15 ? "\n" : " ");
  }
  std::fputs("\n", f);
  return std::fclose(f) == 0 ? 0 : 1;
}
