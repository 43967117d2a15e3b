// The DIB a bitmap keeps in place of its decoded pixels. Rows of whole-byte pixels (8, 16, 24
// and 32 bits, uncompressed) are kept without the runs of one pixel value at their two ends, a
// pixel and a count standing for each run: pictures on a plain background, and the frames made
// from them, keep little more than their pictures' own pixels. Other DIBs are kept as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/internal/dib_decoder.h"
#include "platform/host/surface.h"

namespace win::internal {

class KeptDib {
 public:
  // Keeps the info and the rows of a DIB whose shape ReadDibShape gave; bits holds at most the
  // bytes its rows take.
  KeptDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
          const DibShape& shape);

  // The pixels, as DecodeDib gives them for the DIB that was kept.
  Surface Decode() const;
  // The bytes the kept rows take, for tests.
  std::size_t RowBytes() const { return bits_.size(); }

 private:
  // A row as stored: its pixels lead .. present - trail - 1 are kept in bits_ from offset on;
  // the lead pixels before them are all leadPixel, the trail pixels after them trailPixel.
  struct Row {
    std::size_t offset = 0;
    std::uint32_t present = 0;  // whole pixels the DIB holds of this row
    std::uint32_t lead = 0;
    std::uint32_t trail = 0;
    std::array<std::uint8_t, 4> leadPixel{};
    std::array<std::uint8_t, 4> trailPixel{};
  };

  std::vector<std::uint8_t> info_;
  std::vector<std::uint8_t> bits_;  // the DIB's rows whole when rows_ is empty
  std::vector<Row> rows_;
  int pixelBytes_ = 0;  // of the trimmed rows
};

}  // namespace win::internal
