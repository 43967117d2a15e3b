// Decoding of device-independent bitmaps: the pixel rows of a DIB in any of its depths and
// compressions become a surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/dib_info.h"
#include "platform/host/surface.h"

namespace win::internal {

// The largest picture DecodeDib makes, in pixels (2^28).
inline constexpr std::size_t kDibMaxPixels = std::size_t{1} << 28;

// What an info that DecodeDib accepts says of its pixels.
struct DibShape {
  int width = 0;
  int height = 0;  // rows, whichever way they run
  int bitCount = 0;
  // The most bytes of pixel rows decoding reads; SIZE_MAX for compressed rows, whose length only
  // their codes tell.
  std::size_t bitsBytes = SIZE_MAX;
};
// The shape of a DIB, or why DecodeDib would refuse its info.
std::expected<DibShape, std::string> ReadDibShape(std::span<const std::uint8_t> info,
                                                  std::size_t maxPixels = kDibMaxPixels);

// Decodes the pixel rows of a DIB into a surface of its width and height, rows top-down, pixels
// 0x00RRGGBB.
//
// info: the header, of any of the sizes Windows and OS/2 wrote (the 12-byte core header with
// 3-byte colour entries, 16 to 64 bytes, 108 and 124 bytes), followed by its colour table; for
// BI_BITFIELDS the red, green and blue masks are the 12 bytes at offset 40, behind a 40-byte
// header or inside a larger one. Colour entries beyond the end of info, like indices beyond the
// table, give black.
// bits: the pixel rows. Nothing past its end is read: rows that are missing stay black, and
// compressed data that breaks off or goes wrong ends the picture where it does.
// maxPixels: pictures of more pixels are refused.
std::expected<Surface, std::string> DecodeDib(std::span<const std::uint8_t> info,
                                              std::span<const std::uint8_t> bits,
                                              std::size_t maxPixels = kDibMaxPixels);

// A row of an uncompressed DIB as it is kept elsewhere than in one block: lead pixels all of the
// value leadPixel, then the pixels of middle as they are stored, then trail pixels all of the
// value trailPixel (each pixel in the DIB's own depth, whole bytes). A row that is not there has
// no pixels at all.
struct DibRowParts {
  std::uint32_t lead = 0;
  std::span<const std::uint8_t> leadPixel;
  std::span<const std::uint8_t> middle;
  std::uint32_t trail = 0;
  std::span<const std::uint8_t> trailPixel;
};
// Row r, counted as the rows are stored (from the bottom unless the height is negative).
using DibRowSource = std::function<DibRowParts(int r)>;
// Decodes an uncompressed DIB (BI_RGB or BI_BITFIELDS) of whole-byte pixels whose rows are held
// in parts, as DecodeDib decodes the same rows in one block.
std::expected<Surface, std::string> DecodeDibRows(std::span<const std::uint8_t> info,
                                                  const DibRowSource& rowAt);

}  // namespace win::internal
