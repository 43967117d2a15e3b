// Pictures of the formats people bring, made in the tests: PNG in every colour type, JPEG with
// an EXIF orientation, WebP, and a plain BMP of any size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vistrel::testing {

// The colour (0xRRGGBB) of pixel x, y of a picture.
using PixelColor = std::function<std::uint32_t(int x, int y)>;

// A picture of four quarters in the four colours: top left, top right, bottom left, bottom right.
PixelColor Quarters(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                    std::uint32_t bottomRight, int width, int height);

enum class PngKind { Rgb, Grey, Palette, RgbAlpha, Rgb16 };
// A PNG file; Grey takes the green channel, Palette needs at most 256 colours, RgbAlpha has
// alpha 255 except where alpha says otherwise, Rgb16 repeats each byte into both of its sample's.
std::vector<std::uint8_t> PngFile(int width, int height, const PixelColor& color, PngKind kind,
                                  std::uint8_t alpha = 255);
// A JPEG file of quality 95; an orientation of 1 to 8 puts an EXIF block in front that gives it.
std::vector<std::uint8_t> JpegFile(int width, int height, const PixelColor& color,
                                   int orientation = 0);
// A lossless WebP file.
std::vector<std::uint8_t> WebpFile(int width, int height, const PixelColor& color);
// A 24-bit BMP file, rows bottom-up.
std::vector<std::uint8_t> Bmp24File(int width, int height, const PixelColor& color);

// What the 40-byte header of a BMP file says.
struct BmpInfo {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint32_t colorsUsed = 0;
};
BmpInfo ReadBmpInfo(const std::vector<std::uint8_t>& bmp);
// The colour of pixel x, y (from the top) of an uncompressed 8- or 24-bit BMP file.
std::uint32_t BmpPixel(const std::vector<std::uint8_t>& bmp, int x, int y);

}  // namespace vistrel::testing
