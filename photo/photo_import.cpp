/*
 * Recognises a picture by its first bytes and converts it to a BMP held in memory. The kind
 * lookups and the conversion share one format table, so they agree on what is accepted. A
 * conversion decodes, scales, turns and then writes, and a decoder's error text is handed to the
 * caller unchanged.
 */
#include "photo/photo_import.h"

#include <array>
#include <cstring>
#include <fstream>

#include "data/picture_limits.h"
#include "photo/internal/image.h"

namespace vistrel::photo {

namespace {

// The length is compared first, so that memcmp does not read past the end of a short input.
bool HasAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view magic) {
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

using Decoder = std::expected<internal::Decoded, std::string> (*)(std::span<const std::uint8_t>);

// The formats taken: what their files start with (and, for WebP, hold at byte 8 too), their
// names and their decoders.
struct Format {
  FileKind kind;
  std::string_view start;
  std::string_view atEight;
  std::string_view name;
  Decoder decode;
};
// Rows are tried from the top and the first match wins. FileKind::Unknown has no row, which is why
// KindName falls through to its last text for it.
constexpr Format kFormats[] = {
    {FileKind::Bmp, "BM", "", "a BMP picture", internal::DecodeBmp},
    {FileKind::Png, "\x89PNG\r\n\x1a\n", "", "a PNG picture", internal::DecodePng},
    {FileKind::Jpeg, "\xff\xd8\xff", "", "a JPEG picture", internal::DecodeJpeg},
    {FileKind::Webp, "RIFF", "WEBP", "a WebP picture", internal::DecodeWebp},
};

// The pointer leads into the constant table, so it stays valid for the whole run; it is null when
// no row matches.
const Format* FormatOf(std::span<const std::uint8_t> bytes) {
  for (const Format& format : kFormats) {
    if (HasAt(bytes, 0, format.start) && HasAt(bytes, 8, format.atEight)) return &format;
  }
  return nullptr;
}

}  // namespace

FileKind KindOfBytes(std::span<const std::uint8_t> bytes) {
  const Format* format = FormatOf(bytes);
  return format ? format->kind : FileKind::Unknown;
}

FileKind KindOfFile(const std::string& path) {
  // The first bytes tell every kind.
  constexpr std::size_t kTold = 12;
  // Twelve bytes reach the end of the longest test, WebP's four bytes at offset 8.
  std::array<std::uint8_t, kTold> start{};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(start.data()), kTold);
  // Only the bytes really read are passed on: a file that cannot be opened gives none, and so
  // Unknown.
  return KindOfBytes(std::span(start.data(), static_cast<std::size_t>(in.gcount())));
}

std::string_view KindName(FileKind kind) {
  for (const Format& format : kFormats) {
    if (format.kind == kind) return format.name;
  }
  return "not a picture Vistrel can read";
}

std::expected<std::vector<std::uint8_t>, std::string> ConvertToBmp(
    std::span<const std::uint8_t> bytes, Colors colors) {
  const Format* format = FormatOf(bytes);
  if (!format) return std::unexpected("not a PNG, JPEG, WebP or BMP picture");
  auto decoded = format->decode(bytes);
  if (!decoded) return std::unexpected(decoded.error());
  // Scaled first, the turn then moves the fewest pixels; the limits hold either way round.
  internal::Image image =
      internal::Orient(internal::FitWithin(std::move(decoded->image), kMaxPicturePixels,
                                           static_cast<int>(kMaxPictureSide)),
                       decoded->orientation);
  // The palette is made from the scaled and turned picture, so its colours and indices belong to
  // the very pixels written.
  if (colors == Colors::Palette256) return internal::WriteBmp8(image, internal::Quantize(image));
  return internal::WriteBmp24(image);
}

}  // namespace vistrel::photo
