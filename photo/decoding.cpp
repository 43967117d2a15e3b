// Decoding through the libraries that keep these formats: libpng, libjpeg-turbo, libwebp and
// libexif for the orientation.
#include <libexif/exif-data.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "photo/internal/image.h"

namespace vistrel::photo::internal {

namespace {

constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

std::string TooLarge(std::int64_t width, std::int64_t height) {
  return "the picture of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is too large to take";
}

bool Accepts(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxSourcePixels;
}

// Pixels with an alpha channel laid over black, as the saver's screen is around them.
void DropAlpha(const std::uint8_t* rgba, std::size_t pixels, std::uint8_t* rgb) {
  for (std::size_t i = 0; i < pixels; ++i) {
    unsigned alpha = rgba[4 * i + 3];
    for (int c = 0; c < 3; ++c)
      rgb[3 * i + c] = static_cast<std::uint8_t>((rgba[4 * i + c] * alpha + 127) / 255);
  }
}

// libpng reports errors through a long jump back into DecodePng; the message is kept here.
struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  std::string error;
};

void PngError(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->bytes.size() - source->offset < length) png_error(png, "the file ends early");
  std::memcpy(data, source->bytes.data() + source->offset, length);
  source->offset += length;
}

// The EXIF block of a PNG file or a WebP file, which holds the TIFF data without the header a
// JPEG file puts in front.
std::vector<std::uint8_t> WithExifHeader(const std::uint8_t* data, std::size_t size) {
  bool headed =
      size >= sizeof kExifHeader && std::memcmp(data, kExifHeader, sizeof kExifHeader) == 0;
  std::size_t header = headed ? 0 : sizeof kExifHeader;
  std::vector<std::uint8_t> block(header + size);
  std::copy(kExifHeader, kExifHeader + header, block.begin());
  std::copy(data, data + size, block.begin() + static_cast<std::ptrdiff_t>(header));
  return block;
}

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> exif) {
  std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(
      exif_data_new_from_data(exif.data(), static_cast<unsigned>(exif.size())), exif_data_unref);
  if (!data) return 1;
  ExifEntry* entry = exif_data_get_entry(data.get(), EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->size < 2) return 1;
  int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

// Runs libpng over the file into decoded, rows holding libpng's rows on the way; false when
// libpng reported an error. Everything that outlives a long jump lives in the caller.
bool ReadPng(png_structp png, png_infop info, PngSource& source, Decoded& decoded,
             std::vector<std::uint8_t>& rows, std::vector<png_bytep>& rowPointers) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, PngRead);
  png_set_user_limits(png, 1u << 24, 1u << 24);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (!Accepts(width, height)) {
    source.error = TooLarge(width, height);
    return false;
  }
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  int channels = png_get_channels(png, info);
  std::size_t stride = png_get_rowbytes(png, info);
  rows.resize(stride * height);
  rowPointers.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rowPointers[y] = rows.data() + y * stride;
  png_read_image(png, rowPointers.data());
  png_read_end(png, info);
  png_uint_32 exifSize = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif)
    decoded.orientation = ExifOrientation(WithExifHeader(exif, exifSize));
  Image& image = decoded.image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  std::size_t pixels = std::size_t{width} * height;
  if (channels == 4) {
    image.rgb.resize(pixels * 3);
    DropAlpha(rows.data(), pixels, image.rgb.data());
  } else {
    image.rgb = std::move(rows);
  }
  return true;
}

std::expected<Decoded, std::string> DecodePng(std::span<const std::uint8_t> bytes) {
  PngSource source{bytes, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
  if (!png) return std::unexpected("no memory to read the PNG picture");
  png_infop info = png_create_info_struct(png);
  Decoded decoded;
  std::vector<std::uint8_t> rows;
  std::vector<png_bytep> rowPointers;
  bool made = info != nullptr;
  bool read = made && ReadPng(png, info, source, decoded, rows, rowPointers);
  png_destroy_read_struct(&png, made ? &info : nullptr, nullptr);
  if (!made) return std::unexpected("no memory to read the PNG picture");
  if (!read) return std::unexpected("a damaged PNG picture (" + source.error + ")");
  return decoded;
}

std::expected<Decoded, std::string> DecodeJpeg(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<void, decltype(&tjDestroy)> decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) return std::unexpected("no memory to read the JPEG picture");
  auto* data = const_cast<unsigned char*>(bytes.data());
  auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colorspace) !=
          0 ||
      width <= 0 || height <= 0) {
    return std::unexpected(std::string("a damaged JPEG picture (") + tjGetErrorStr2(decoder.get()) +
                           ")");
  }
  if (!Accepts(width, height)) return std::unexpected(TooLarge(width, height));
  Decoded decoded;
  Image& image = decoded.image;
  image.width = width;
  image.height = height;
  image.rgb.resize(std::size_t(width) * height * 3);
  // A warning (a few bytes out of place) still gives the whole picture.
  if (tjDecompress2(decoder.get(), data, size, image.rgb.data(), width, 0, height, TJPF_RGB, 0) !=
          0 &&
      tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    return std::unexpected(std::string("a damaged JPEG picture (") + tjGetErrorStr2(decoder.get()) +
                           ")");
  }
  decoded.orientation = ExifOrientation(bytes);
  return decoded;
}

std::expected<Decoded, std::string> DecodeWebp(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
    return std::unexpected("a damaged WebP picture");
  if (!Accepts(features.width, features.height))
    return std::unexpected(TooLarge(features.width, features.height));
  int width = 0, height = 0;
  std::unique_ptr<std::uint8_t, decltype(&WebPFree)> rgba(
      WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height), WebPFree);
  if (!rgba) return std::unexpected("a damaged WebP picture");
  Decoded decoded;
  Image& image = decoded.image;
  image.width = width;
  image.height = height;
  image.rgb.resize(std::size_t(width) * height * 3);
  DropAlpha(rgba.get(), std::size_t(width) * height, image.rgb.data());
  WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
  WebPChunkIterator chunk;
  if (demux && WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
    decoded.orientation = ExifOrientation(WithExifHeader(chunk.chunk.bytes, chunk.chunk.size));
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return decoded;
}

}  // namespace vistrel::photo::internal
