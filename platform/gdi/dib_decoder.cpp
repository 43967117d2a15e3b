#include "platform/gdi/internal/dib_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/verify.h"

namespace win::internal {
namespace {

inline constexpr std::uint32_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER of OS/2 1.x
inline constexpr std::uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
inline constexpr std::size_t kMasksOffset = 40;  // red, green and blue masks, 4 bytes each
inline constexpr std::size_t kMasksSize = 12;

std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | bytes[i];
  return value;
}

// Unaligned 64-bit words of the machine's byte order, for the row decoders.
std::uint64_t ReadWord(const void* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}
void WriteWord(void* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

// Everything decoding needs from a header of any version.
struct DibLayout {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows top-down
  std::uint32_t planes = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::size_t tableOffset = 0;   // where the colour table starts in the info
  std::size_t tableEntries = 0;  // as the header gives them, at most 256; 0 above 8 bits
  std::size_t entrySize = sizeof(RGBQUAD);
};

bool IsKnownHeaderSize(std::uint32_t size) {
  return size == kCoreHeaderSize || (size >= 16 && size <= 64) || size == 108 || size == 124;
}

// The header sizes that Windows wrote. OS/2 2.x headers (16 to 64 bytes) share the layout of the
// first 40 bytes but give compression 3 another meaning (Huffman coding).
bool IsWindowsHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Reads the header's fields from the bytes it covers; fields that a short OS/2 2.x header leaves
// out are 0. The caller has checked that info holds the header's size field and that the size
// is known.
std::expected<DibLayout, std::string> ReadLayout(std::span<const std::uint8_t> info) {
  DibLayout layout;
  layout.headerSize = ReadLittleEndian(info.data(), 4);
  if (layout.headerSize == kCoreHeaderSize) {
    if (info.size() < kCoreHeaderSize) return std::unexpected("DIB header cut short");
    layout.width = ReadLittleEndian(info.data() + 4, 2);
    layout.height = ReadLittleEndian(info.data() + 6, 2);
    layout.planes = ReadLittleEndian(info.data() + 8, 2);
    layout.bitCount = ReadLittleEndian(info.data() + 10, 2);
    layout.tableOffset = kCoreHeaderSize;
    layout.entrySize = 3;  // RGBTRIPLE
    if (layout.bitCount <= 8) layout.tableEntries = std::size_t{1} << layout.bitCount;
    return layout;
  }
  std::size_t covered = std::min(layout.headerSize, kInfoHeaderSize);
  if (info.size() < covered) return std::unexpected("DIB header cut short");
  std::array<std::uint8_t, kInfoHeaderSize> fields{};
  std::memcpy(fields.data(), info.data(), covered);
  layout.width = static_cast<std::int32_t>(ReadLittleEndian(fields.data() + 4, 4));
  layout.height = static_cast<std::int32_t>(ReadLittleEndian(fields.data() + 8, 4));
  layout.planes = ReadLittleEndian(fields.data() + 12, 2);
  layout.bitCount = ReadLittleEndian(fields.data() + 14, 2);
  layout.compression = ReadLittleEndian(fields.data() + 16, 4);
  std::uint32_t colorsUsed = ReadLittleEndian(fields.data() + 32, 4);
  layout.tableOffset = layout.headerSize;
  if (layout.headerSize == kInfoHeaderSize && layout.compression == BI_BITFIELDS)
    layout.tableOffset += kMasksSize;
  if (layout.bitCount <= 8) {
    std::size_t entries = colorsUsed != 0 ? colorsUsed : std::size_t{1} << layout.bitCount;
    layout.tableEntries = std::min<std::size_t>(entries, 256);
  }
  return layout;
}

std::expected<void, std::string> CheckFormat(const DibLayout& layout, std::size_t maxPixels) {
  if (layout.planes != 1)
    return std::unexpected("DIB has " + std::to_string(layout.planes) + " planes; it must have 1");
  switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::unexpected(std::to_string(layout.bitCount) + " bits per pixel not supported");
  }
  switch (layout.compression) {
    case BI_RGB:
      break;
    case BI_RLE8:
    case BI_RLE4:
      if (layout.bitCount != (layout.compression == BI_RLE8 ? 8u : 4u))
        return std::unexpected(std::string(layout.compression == BI_RLE8 ? "BI_RLE8" : "BI_RLE4") +
                               " compression with " + std::to_string(layout.bitCount) +
                               " bits per pixel");
      if (layout.height < 0) return std::unexpected("compressed DIB cannot be top-down");
      break;
    case BI_BITFIELDS:
      if (!IsWindowsHeaderSize(layout.headerSize))
        return std::unexpected("compression 3 not supported with a " +
                               std::to_string(layout.headerSize) + "-byte header");
      if (layout.bitCount != 16 && layout.bitCount != 32)
        return std::unexpected("BI_BITFIELDS with " + std::to_string(layout.bitCount) +
                               " bits per pixel");
      break;
    default:
      return std::unexpected("compression " + std::to_string(layout.compression) +
                             " not supported");
  }
  if (layout.width <= 0)
    return std::unexpected("DIB width " + std::to_string(layout.width) + " is not positive");
  if (layout.height == 0) return std::unexpected("DIB height is 0");
  // Both factors are below 2^32, so the product cannot overflow.
  std::uint64_t pixels = static_cast<std::uint64_t>(layout.width) *
                         static_cast<std::uint64_t>(std::abs(layout.height));
  std::size_t limit = std::min(maxPixels, kDibMaxPixels);
  if (pixels > limit)
    return std::unexpected("DIB of " + std::to_string(layout.width) + "x" +
                           std::to_string(std::abs(layout.height)) + " has more than " +
                           std::to_string(limit) + " pixels");
  return {};
}

// Pixel k of a byte holding 8 / Bits pixels, the first in the high bits.
template <int Bits>
unsigned PackedIndex(std::uint8_t byte, unsigned k) {
  constexpr unsigned kMask = (1u << Bits) - 1;
  return (byte >> (8 - Bits - (k * Bits) % 8)) & kMask;
}

// Turns a channel of a masked pixel into 0..255 by table, rounding to the nearest level.
// Channels wider than 16 bits are read from their top 16 bits.
struct Channel {
  explicit Channel(std::uint32_t channelMask) : mask(channelMask) {
    if (mask == 0) {
      levels.assign(1, 0);
      return;
    }
    shift = std::countr_zero(mask);
    int width = std::bit_width(mask >> shift);
    if (width > 16) {
      shift += width - 16;
      width = 16;
    }
    std::uint32_t top = (1u << width) - 1;
    levels.resize(std::size_t{top} + 1);
    for (std::uint32_t v = 0; v <= top; ++v)
      levels[v] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
  }

  std::uint32_t operator()(std::uint32_t pixel) const { return levels[(pixel & mask) >> shift]; }

  std::uint32_t mask;
  int shift = 0;
  std::vector<std::uint8_t> levels;
};

// What the row decoders look colours up in: the colour table, padded with black to 256 entries
// so that any index finds an entry; for 1, 4 and 8 bits the pixels of every byte value; the
// channels of masked pixels.
struct PixelTables {
  std::array<std::uint32_t, 256> palette{};
  std::vector<std::uint32_t> bytePixels;  // 8 / bits pixels for each of the 256 byte values
  std::array<Channel, 3> channels{Channel(0), Channel(0), Channel(0)};  // red, green, blue
};

using RowDecoder = void (*)(const std::uint8_t* source, std::uint32_t* row, int width,
                            const PixelTables& tables);

// Source bytes are read eight at a time, in one load rather than eight.
template <int Bits>
void DecodeIndexedRow(const std::uint8_t* source, std::uint32_t* row, int width,
                      const PixelTables& tables) {
  static_assert(std::endian::native == std::endian::little);  // byte k of a word is byte k
  constexpr int kPerByte = 8 / Bits;
  const std::uint32_t* bytePixels = tables.bytePixels.data();
  auto put = [&](int i, unsigned byte) {
    std::memcpy(row + i * kPerByte, bytePixels + byte * kPerByte, sizeof(std::uint32_t) * kPerByte);
  };
  int whole = width / kPerByte;
  int i = 0;
  for (; i + 8 <= whole; i += 8) {
    std::uint64_t eight = ReadWord(source + i);
    for (int k = 0; k < 8; ++k)
      put(i + k, (eight >> (8 * k)) & 0xFF);
  }
  for (; i < whole; ++i)
    put(i, source[i]);
  for (int k = 0; k < width % kPerByte; ++k)
    row[whole * kPerByte + k] = bytePixels[source[whole] * kPerByte + k];
}

template <int Bits>
RowDecoder IndexedRowDecoder(PixelTables& tables) {
  constexpr int kPerByte = 8 / Bits;
  tables.bytePixels.resize(256 * kPerByte);
  for (unsigned byte = 0; byte < 256; ++byte)
    for (int k = 0; k < kPerByte; ++k)
      tables.bytePixels[byte * kPerByte + k] =
          tables.palette[PackedIndex<Bits>(static_cast<std::uint8_t>(byte), k)];
  return DecodeIndexedRow<Bits>;
}

// Eight pixels are made from three 64-bit words at a time, two to each 64-bit word written.
void DecodeRgb24Row(const std::uint8_t* source, std::uint32_t* row, int width, const PixelTables&) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kFirst = 0xFFFFFF;
  constexpr std::uint64_t kSecond = kFirst << 32;
  int x = 0;
  for (; x + 8 <= width; x += 8, source += 24) {
    std::uint64_t a = ReadWord(source);
    std::uint64_t b = ReadWord(source + 8);
    std::uint64_t c = ReadWord(source + 16);
    WriteWord(row + x, (a & kFirst) | (a << 8 & kSecond));
    WriteWord(row + x + 2, ((a >> 48 | b << 16) & kFirst) | (b << 24 & kSecond));
    WriteWord(row + x + 4, (b >> 32 & kFirst) | ((b >> 56 | c << 8) << 32 & kSecond));
    WriteWord(row + x + 6, (c >> 16 & kFirst) | (c >> 40 << 32));
  }
  for (; x < width; ++x, source += 3)
    row[x] = ReadLittleEndian(source, 3);
}

template <int Bytes>
void DecodeMaskedRow(const std::uint8_t* source, std::uint32_t* row, int width,
                     const PixelTables& tables) {
  const auto& [red, green, blue] = tables.channels;
  for (int x = 0; x < width; ++x, source += Bytes) {
    std::uint32_t pixel = ReadLittleEndian(source, Bytes);
    row[x] = red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
  }
}

// The row decoder for the depth, with the tables it reads made ready.
RowDecoder PrepareRowDecoder(std::uint32_t bitCount, PixelTables& tables) {
  switch (bitCount) {
    case 1:
      return IndexedRowDecoder<1>(tables);
    case 4:
      return IndexedRowDecoder<4>(tables);
    case 8:
      return IndexedRowDecoder<8>(tables);
    case 16:
      return DecodeMaskedRow<2>;
    case 24:
      return DecodeRgb24Row;
    default:
      return DecodeMaskedRow<4>;
  }
}

// Rows bottom-up unless the height is negative, each as rowAt gives it. A row cut short gives the
// pixels it holds whole; the rows that are not there stay black. The surface grows a row at a
// time, top-down, so that each row is zeroed in the cache just before it is written rather than
// all of them in a pass of its own. The pixel of a run is decoded once and repeated.
Surface DecodeUncompressed(const DibLayout& layout, PixelTables& tables,
                           const DibRowSource& rowAt) {
  RowDecoder decodeRow = PrepareRowDecoder(layout.bitCount, tables);
  Surface surface;
  surface.width = static_cast<int>(layout.width);
  surface.height = static_cast<int>(std::abs(layout.height));
  surface.pixels.reserve(static_cast<std::size_t>(surface.width) * surface.height);
  auto run = [&](std::uint32_t* to, std::uint32_t count, std::span<const std::uint8_t> pixel) {
    if (count == 0) return;
    decodeRow(pixel.data(), to, 1, tables);
    std::fill(to + 1, to + count, *to);
  };
  for (int y = 0; y < surface.height; ++y) {
    surface.pixels.resize(surface.pixels.size() + surface.width);
    const DibRowParts row = rowAt(layout.height < 0 ? y : surface.height - 1 - y);
    std::uint32_t* to = surface.Row(y);
    int left = surface.width;
    const auto lead = static_cast<int>(std::min<std::uint32_t>(row.lead, left));
    run(to, lead, row.leadPixel);
    to += lead;
    left -= lead;
    const int middle =
        static_cast<int>(std::min<std::size_t>(left, row.middle.size() * 8 / layout.bitCount));
    if (middle > 0) decodeRow(row.middle.data(), to, middle, tables);
    to += middle;
    left -= middle;
    run(to, std::min<std::uint32_t>(row.trail, left), row.trailPixel);
  }
  return surface;
}

// The rows of one block, padded to 4 bytes.
DibRowSource RowsOfBlock(const DibLayout& layout, std::span<const std::uint8_t> bits) {
  const std::size_t stride =
      (static_cast<std::size_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
  return [bits, stride](int r) {
    const std::size_t start = static_cast<std::size_t>(r) * stride;
    DibRowParts row;
    if (start < bits.size())
      row.middle = bits.subspan(start, std::min(stride, bits.size() - start));
    return row;
  };
}

// BI_RLE8 and BI_RLE4, always bottom-up. Each code is two bytes: a count of pixels and the byte
// that holds them, or 0 and an escape: end of line, end of bitmap, a delta (two more bytes: right
// and up), or an absolute run of 3 to 255 pixels in bytes padded to a 16-bit word. Pixels past
// the end of a row are dropped (encoders write row padding as pixels); data that breaks off, or
// a delta out of the picture, ends the decoding with the rest left black.
template <int Bits>
Surface DecodeRle(const DibLayout& layout, const PixelTables& tables,
                  std::span<const std::uint8_t> data) {
  Surface surface(static_cast<int>(layout.width), static_cast<int>(layout.height));
  const int width = surface.width;
  const int height = surface.height;
  int x = 0;
  int y = 0;  // from the bottom row up
  auto put = [&](unsigned index) {
    if (x < width) surface.Row(height - 1 - y)[x++] = tables.palette[index];
  };
  std::size_t p = 0;
  while (y < height && p + 2 <= data.size()) {
    unsigned count = data[p];
    unsigned code = data[p + 1];
    p += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count; ++k)
        put(PackedIndex<Bits>(static_cast<std::uint8_t>(code), k));
      continue;
    }
    switch (code) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return surface;
      case 2:  // delta
        if (p + 2 > data.size()) return surface;
        x += data[p];
        y += data[p + 1];
        p += 2;
        if (x > width) return surface;
        break;
      default: {  // absolute run
        std::size_t bytes = (code * Bits + 7) / 8;
        std::size_t present = std::min(bytes, data.size() - p);
        unsigned pixels = static_cast<unsigned>(std::min<std::size_t>(code, present * 8 / Bits));
        for (unsigned k = 0; k < pixels; ++k)
          put(PackedIndex<Bits>(data[p + k * Bits / 8], k));
        if (present < bytes) return surface;
        p += bytes + bytes % 2;
      }
    }
  }
  return surface;
}

// The layout of an info that DecodeDib accepts.
std::expected<DibLayout, std::string> AcceptedLayout(std::span<const std::uint8_t> info,
                                                     std::size_t maxPixels) {
  if (info.size() < 4) return std::unexpected("DIB header cut short");
  std::uint32_t headerSize = ReadLittleEndian(info.data(), 4);
  if (!IsKnownHeaderSize(headerSize))
    return std::unexpected("unsupported DIB header size " + std::to_string(headerSize));
  auto layout = ReadLayout(info);
  if (!layout) return std::unexpected(layout.error());
  if (auto format = CheckFormat(*layout, maxPixels); !format)
    return std::unexpected(format.error());
  if (layout->compression == BI_BITFIELDS && info.size() < kMasksOffset + kMasksSize)
    return std::unexpected("BI_BITFIELDS masks cut short");
  return layout;
}

}  // namespace

std::size_t DibInfoSize(const BITMAPINFOHEADER& header) {
  auto bytes = reinterpret_cast<const std::uint8_t*>(&header);
  std::uint32_t size = ReadLittleEndian(bytes, 4);
  if (!IsKnownHeaderSize(size)) return 4;
  std::size_t covered = size == kCoreHeaderSize ? kCoreHeaderSize : std::min(size, kInfoHeaderSize);
  // Exactly the bytes the header's size asks for are there.
  auto layout = ReadLayout({bytes, covered});
  VISTREL_VERIFY(layout.has_value());
  return layout->tableOffset + layout->tableEntries * layout->entrySize;
}

std::expected<DibShape, std::string> ReadDibShape(std::span<const std::uint8_t> info,
                                                  std::size_t maxPixels) {
  auto layout = AcceptedLayout(info, maxPixels);
  if (!layout) return std::unexpected(layout.error());
  DibShape shape;
  shape.width = static_cast<int>(layout->width);
  shape.height = static_cast<int>(std::abs(layout->height));
  shape.bitCount = static_cast<int>(layout->bitCount);
  if (layout->compression == BI_RGB || layout->compression == BI_BITFIELDS) {
    shape.bitsBytes = (static_cast<std::size_t>(layout->width) * layout->bitCount + 31) / 32 * 4 *
                      static_cast<std::size_t>(shape.height);
  }
  return shape;
}

namespace {

// The colour table and the channel masks of an accepted layout.
PixelTables TablesOf(const DibLayout& layout, std::span<const std::uint8_t> info) {
  PixelTables tables;
  if (layout.tableOffset < info.size()) {
    std::size_t present = (info.size() - layout.tableOffset) / layout.entrySize;
    const std::uint8_t* entry = info.data() + layout.tableOffset;
    for (std::size_t i = 0; i < std::min(layout.tableEntries, present);
         ++i, entry += layout.entrySize)
      tables.palette[i] = std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
  }
  if (layout.bitCount == 16 || layout.bitCount == 32) {
    std::array<std::uint32_t, 3> masks =
        layout.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                              : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    if (layout.compression == BI_BITFIELDS) {
      for (std::size_t c = 0; c < 3; ++c)
        masks[c] = ReadLittleEndian(info.data() + kMasksOffset + 4 * c, 4);
    }
    for (std::size_t c = 0; c < 3; ++c)
      tables.channels[c] = Channel(masks[c]);
  }

  return tables;
}

}  // namespace

std::expected<Surface, std::string> DecodeDib(std::span<const std::uint8_t> info,
                                              std::span<const std::uint8_t> bits,
                                              std::size_t maxPixels) {
  auto layout = AcceptedLayout(info, maxPixels);
  if (!layout) return std::unexpected(layout.error());
  PixelTables tables = TablesOf(*layout, info);
  switch (layout->compression) {
    case BI_RLE8:
      return DecodeRle<8>(*layout, tables, bits);
    case BI_RLE4:
      return DecodeRle<4>(*layout, tables, bits);
    default:
      return DecodeUncompressed(*layout, tables, RowsOfBlock(*layout, bits));
  }
}

std::expected<Surface, std::string> DecodeDibRows(std::span<const std::uint8_t> info,
                                                  const DibRowSource& rowAt) {
  auto layout = AcceptedLayout(info, kDibMaxPixels);
  if (!layout) return std::unexpected(layout.error());
  if (layout->compression == BI_RLE8 || layout->compression == BI_RLE4)
    return std::unexpected("compressed DIB rows cannot be decoded one by one");
  PixelTables tables = TablesOf(*layout, info);
  return DecodeUncompressed(*layout, tables, rowAt);
}

}  // namespace win::internal
