#include "photo/photo_import.h"

#include <cstring>

#include "data/picture_limits.h"
#include "photo/internal/image.h"

namespace vistrel::photo {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view magic) {
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

}  // namespace

FileKind KindOfBytes(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, 0, "BM")) return FileKind::Bmp;
  if (StartsWith(bytes, 0, "\x89PNG\r\n\x1a\n")) return FileKind::Png;
  if (StartsWith(bytes, 0, "\xff\xd8\xff")) return FileKind::Jpeg;
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP")) return FileKind::Webp;
  return FileKind::Unknown;
}

FileKind KindOfFile(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  return bytes ? KindOfBytes(*bytes) : FileKind::Unknown;
}

std::string_view KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Bmp:
      return "a BMP picture";
    case FileKind::Png:
      return "a PNG picture";
    case FileKind::Jpeg:
      return "a JPEG picture";
    case FileKind::Webp:
      return "a WebP picture";
    case FileKind::Unknown:
      break;
  }
  return "not a picture Vistrel can read";
}

std::expected<std::vector<std::uint8_t>, std::string> ConvertToBmp(
    std::span<const std::uint8_t> bytes, Colors colors) {
  std::expected<internal::Decoded, std::string> decoded;
  switch (KindOfBytes(bytes)) {
    case FileKind::Bmp:
      decoded = internal::DecodeBmp(bytes);
      break;
    case FileKind::Png:
      decoded = internal::DecodePng(bytes);
      break;
    case FileKind::Jpeg:
      decoded = internal::DecodeJpeg(bytes);
      break;
    case FileKind::Webp:
      decoded = internal::DecodeWebp(bytes);
      break;
    case FileKind::Unknown:
      return std::unexpected("not a PNG, JPEG, WebP or BMP picture");
  }
  if (!decoded) return std::unexpected(decoded.error());
  // Scaled first, the turn then moves the fewest pixels; the limits hold either way round.
  internal::Image image =
      internal::Orient(internal::FitWithin(std::move(decoded->image), kMaxPicturePixels,
                                           static_cast<int>(kMaxPictureSide)),
                       decoded->orientation);
  if (colors == Colors::Palette256) return internal::WriteBmp8(image, internal::Quantize(image));
  return internal::WriteBmp24(image);
}

}  // namespace vistrel::photo
