// The pixels of a picture between decoding and writing, and the steps between.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vistrel::photo::internal {

// Pixels in rows top-down, three bytes (red, green, blue) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A decoded picture and its EXIF orientation (1 to 8; 1 when it has none).
struct Decoded {
  Image image;
  int orientation = 1;
};

// The largest picture decoded, in pixels: beyond it the memory of one picture grows past what a
// desktop can spare.
inline constexpr std::int64_t kMaxSourcePixels = std::int64_t{1} << 27;

std::expected<Decoded, std::string> DecodePng(std::span<const std::uint8_t> bytes);
std::expected<Decoded, std::string> DecodeJpeg(std::span<const std::uint8_t> bytes);
std::expected<Decoded, std::string> DecodeWebp(std::span<const std::uint8_t> bytes);
std::expected<Decoded, std::string> DecodeBmp(std::span<const std::uint8_t> bytes);

// The orientation an EXIF block gives (with or without its "Exif\0\0" header, or inside a JPEG
// file); 1 when it gives none.
int ExifOrientation(std::span<const std::uint8_t> exif);

// Puts a picture upright by its EXIF orientation.
Image Orient(const Image& image, int orientation);
// Scales a picture down by area averaging to at most maxPixels pixels and sides of at most
// maxSide, its aspect kept; a picture that fits is returned as it is.
Image FitWithin(Image image, std::int64_t maxPixels, int maxSide);

// A palette of at most 256 colours (median cut) and each pixel's index into it, Floyd-Steinberg
// dithered; a picture of at most 256 colours keeps them exactly.
struct Indexed {
  std::vector<std::uint8_t> palette;  // red, green, blue per colour
  std::vector<std::uint8_t> indices;  // rows top-down
};
Indexed Quantize(const Image& image);

// The BMP file of a picture: 24 bits, or 8 bits with the given palette.
std::vector<std::uint8_t> WriteBmp24(const Image& image);
std::vector<std::uint8_t> WriteBmp8(const Image& image, const Indexed& indexed);

}  // namespace vistrel::photo::internal
