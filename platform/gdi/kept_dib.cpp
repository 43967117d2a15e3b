/*
 * Trims the runs of equal pixels off both ends of a DIB's rows and puts them back on decoding. The
 * constructor measures each row's runs, then copies what lies between them into one buffer; Decode
 * hands the decoder each row as run, middle, run. DIBs that are compressed or pack several pixels
 * into a byte are stored and decoded as one block.
 */
#include "platform/gdi/internal/kept_dib.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/verify.h"

namespace win::internal {

namespace {

// Whether the pixels of pixelBytes bytes at a and b are the same.
bool SamePixel(const std::uint8_t* a, const std::uint8_t* b, int pixelBytes) {
  return std::memcmp(a, b, static_cast<std::size_t>(pixelBytes)) == 0;
}

}  // namespace

KeptDib::KeptDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                 const DibShape& shape)
    : info_(info.begin(), info.end()) {
  // Compressed 8-bit rows have a whole-byte depth too; the SIZE_MAX length is what rules them out.
  const bool wholeBytes = shape.bitCount % 8 == 0 && shape.bitsBytes != SIZE_MAX;
  if (!wholeBytes) {
    bits_.assign(bits.begin(), bits.end());
    return;
  }
  pixelBytes_ = shape.bitCount / 8;
  const int p = pixelBytes_;
  const std::size_t stride = shape.bitsBytes / static_cast<std::size_t>(shape.height);
  rows_.resize(static_cast<std::size_t>(shape.height));
  // The runs of every row first, so that the kept pixels are copied once into room of their size.
  std::size_t keptBytes = 0;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    Row& row = rows_[r];
    const std::size_t start = r * stride;
    if (start >= bits.size()) continue;
    const std::uint8_t* pixels = bits.data() + start;
    const std::size_t bytes = std::min(stride, bits.size() - start);
    // Row padding and a pixel cut off by the end of bits are left out: with 8 bytes left of a
    // 24-bit row 3 wide, 8 / 3 gives 2 pixels.
    const auto present = static_cast<std::uint32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(shape.width), bytes / p));
    row.present = present;
    if (present == 0) continue;
    std::uint32_t lead = 1;
    while (lead < present && SamePixel(pixels + lead * p, pixels, p))
      ++lead;
    std::uint32_t trail = 0;
    const std::uint8_t* last = pixels + (present - 1) * p;
    // The trailing run stops where the leading one ends, so no pixel counts twice. The 8-bit row 5
    // 5 7 9 9 9 gives lead 2, trail 3 and one kept byte; a row of one value is all lead and keeps
    // none.
    if (lead < present) {
      trail = 1;
      while (lead + trail < present && SamePixel(last - trail * p, last, p))
        ++trail;
    }
    row.lead = lead;
    row.trail = trail;
    std::memcpy(row.leadPixel.data(), pixels, static_cast<std::size_t>(p));
    std::memcpy(row.trailPixel.data(), last, static_cast<std::size_t>(p));
    keptBytes += (present - lead - trail) * static_cast<std::size_t>(p);
  }
  bits_.reserve(keptBytes);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    Row& row = rows_[r];
    // Set for rows with nothing kept too, so that Decode's subspan never starts past the end of
    // bits_.
    row.offset = bits_.size();
    const std::uint8_t* pixels = bits.data() + r * stride;
    if (row.present > 0)
      bits_.insert(bits_.end(), pixels + row.lead * p, pixels + (row.present - row.trail) * p);
  }
}

Surface KeptDib::Decode() const {
  std::expected<Surface, std::string> decoded;
  if (rows_.empty()) {
    decoded = DecodeDib(info_, bits_);
  } else {
    // The spans point into this object, which outlives the call.
    decoded = DecodeDibRows(info_, [&](int r) {
      const Row& row = rows_[static_cast<std::size_t>(r)];
      const auto p = static_cast<std::size_t>(pixelBytes_);
      return DibRowParts{.lead = row.lead,
                         .leadPixel = std::span<const std::uint8_t>(row.leadPixel).first(p),
                         .middle = std::span<const std::uint8_t>(bits_).subspan(
                             row.offset, (row.present - row.lead - row.trail) * p),
                         .trail = row.trail,
                         .trailPixel = std::span<const std::uint8_t>(row.trailPixel).first(p)};
    });
  }
  // The info was accepted when the DIB was kept, so decoding succeeds.
  VISTREL_VERIFY(decoded.has_value());
  decoded->dirty = {};
  return std::move(*decoded);
}

}  // namespace win::internal
