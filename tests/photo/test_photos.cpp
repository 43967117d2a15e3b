/*
 * Makes picture files in memory from a function that gives the colour of each pixel, and reads BMP
 * files back for the checks. For PNG, JPEG and WebP the function is first run over the whole
 * picture into packed RGB rows, which go to libpng, TurboJPEG or libwebp; an encoder that reports
 * failure ends in a std::runtime_error. BMP files are written byte by byte without a library, and
 * the reading side takes their fields from fixed offsets, so both rely on the same little-endian
 * layout with a 14-byte and a 40-byte header.
 */
#include "tests/photo/test_photos.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <map>
#include <stdexcept>

namespace vistrel::testing {

namespace {

// Channel 0 is red, 1 green and 2 blue. For 0x102030 and c = 1 the shift is 8, which leaves
// 0x1020, and the cast keeps 0x20.
std::uint8_t Channel(std::uint32_t color, int c) {
  return static_cast<std::uint8_t>(color >> (16 - 8 * c));
}

std::vector<std::uint8_t> RgbRows(int width, int height, const PixelColor& color) {
  std::vector<std::uint8_t> rgb;
  // The 6000x4000 picture needs 72,000,000 bytes, so the room is taken once instead of by repeated
  // growth.
  rgb.reserve(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = color(x, y);
      for (int i = 0; i < 3; ++i)
        rgb.push_back(Channel(c, i));
    }
  }
  return rgb;
}

// Appends the lowest bytes of value, least significant first: 54 in four bytes becomes 36 00 00 00
// in hexadecimal.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The counterpart of Put: it starts at the highest byte and shifts down to the lowest. at() throws
// std::out_of_range when the file is too short. Up to four bytes fit the result.
std::uint32_t Read(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | bytes.at(at + i);
  return value;
}

// The APP1 segment of an EXIF block in little-endian TIFF form holding only the orientation.
std::vector<std::uint8_t> ExifSegment(int orientation) {
  std::vector<std::uint8_t> tiff = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
  // The offset counts from the "II" of the TIFF header, not from "Exif" before it.
  Put(tiff, 8, 4);       // the first directory right behind the TIFF header
  Put(tiff, 1, 2);       // one entry
  Put(tiff, 0x0112, 2);  // Orientation
  Put(tiff, 3, 2);       // SHORT
  Put(tiff, 1, 4);       // one value
  // A SHORT stands in the first two bytes of the four-byte value field. Written little-endian in
  // four bytes, the small number lands there and zeros fill the rest.
  Put(tiff, static_cast<std::uint32_t>(orientation), 4);  // the value, in the entry itself
  Put(tiff, 0, 4);                                        // no next directory
  std::vector<std::uint8_t> segment = {0xFF, 0xE1};
  // The length counts its own two bytes but not the marker FF E1: 32 bytes of content give 34.
  // JPEG stores it high byte first, unlike the little-endian TIFF inside, so Put cannot be used.
  std::size_t length = tiff.size() + 2;
  segment.push_back(static_cast<std::uint8_t>(length >> 8));
  segment.push_back(static_cast<std::uint8_t>(length));
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  return segment;
}

}  // namespace

PixelColor Quarters(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                    std::uint32_t bottomRight, int width, int height) {
  // The arguments are captured by value, since the function is called after Quarters has returned.
  // With an odd side the middle pixel goes right or down: at width 5, x = 2 is already right.
  return [=](int x, int y) {
    bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
  };
}

std::vector<std::uint8_t> PngFile(int width, int height, const PixelColor& color, PngKind kind,
                                  std::uint8_t alpha) {
  // The braces set every field to zero; libpng's simplified interface expects this of a new image,
  // its opaque pointer above all.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  std::vector<std::uint8_t> rgb = RgbRows(width, height, color);
  // These buffers are declared outside the switch because buffer points into one of them until the
  // file has been written.
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> colormap;
  std::vector<std::uint16_t> wide;
  const void* buffer = nullptr;
  switch (kind) {
    case PngKind::Rgb:
      image.format = PNG_FORMAT_RGB;
      buffer = rgb.data();
      break;
    case PngKind::Grey:
      image.format = PNG_FORMAT_GRAY;
      // Starting at 1 in steps of 3 meets the green byte of each pixel.
      for (std::size_t i = 1; i < rgb.size(); i += 3)
        pixels.push_back(rgb[i]);
      buffer = pixels.data();
      break;
    case PngKind::RgbAlpha:
      image.format = PNG_FORMAT_RGBA;
      for (std::size_t i = 0; i < rgb.size(); i += 3) {
        pixels.insert(pixels.end(), rgb.begin() + i, rgb.begin() + i + 3);
        pixels.push_back(alpha);
      }
      buffer = pixels.data();
      break;
    case PngKind::Rgb16:
      image.format = PNG_FORMAT_RGB | PNG_FORMAT_FLAG_LINEAR;
      // Each 8-bit value v becomes the 16-bit v * 257, which scales back to v exactly.
      for (std::uint8_t v : rgb)
        wide.push_back(static_cast<std::uint16_t>(v * 257));
      buffer = wide.data();
      break;
    case PngKind::Palette: {
      image.format = PNG_FORMAT_RGB_COLORMAP;
      std::map<std::uint32_t, std::uint8_t> index;
      for (std::size_t i = 0; i < rgb.size(); i += 3) {
        std::uint32_t c = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
        // The number for a new colour is the map's size before it is added, so colours are
        // numbered 0, 1, 2 in order of first appearance. A known colour keeps its number. The
        // colour table grows in the same order, which keeps each number equal to its entry's
        // position.
        auto [at, added] = index.try_emplace(c, static_cast<std::uint8_t>(index.size()));
        if (added) colormap.insert(colormap.end(), rgb.begin() + i, rgb.begin() + i + 3);
        pixels.push_back(at->second);
      }
      image.colormap_entries = static_cast<png_uint_32>(index.size());
      buffer = pixels.data();
      break;
    }
  }
  png_alloc_size_t size = 0;
  // The first call finds the size needed and the second writes the file. The 0 after size keeps
  // 16-bit samples from being reduced to 8 bits, and the 0 after buffer says that the rows follow
  // each other without gaps.
  if (!png_image_write_get_memory_size(image, size, 0, buffer, 0,
                                       colormap.empty() ? nullptr : colormap.data()))
    throw std::runtime_error(image.message);
  std::vector<std::uint8_t> file(size);
  if (!png_image_write_to_memory(&image, file.data(), &size, 0, buffer, 0,
                                 colormap.empty() ? nullptr : colormap.data()))
    throw std::runtime_error(image.message);
  // The second call sets size to the bytes it really wrote, and anything behind them is cut off.
  file.resize(size);
  return file;
}

std::vector<std::uint8_t> JpegFile(int width, int height, const PixelColor& color,
                                   int orientation) {
  std::vector<std::uint8_t> rgb = RgbRows(width, height, color);
  tjhandle encoder = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // With jpeg null, TurboJPEG allocates the output itself, so it has to be released with tjFree.
  // 4:4:4 sampling keeps colour at full resolution, so the quarters do not bleed further into each
  // other than the compression requires.
  if (tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95,
                  0) != 0) {
    tjDestroy(encoder);
    throw std::runtime_error("cannot encode the JPEG picture");
  }
  std::vector<std::uint8_t> file(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(encoder);
  if (orientation > 0) {
    std::vector<std::uint8_t> exif = ExifSegment(orientation);
    // The first two bytes are the start-of-image marker, which must stay in front; the EXIF
    // segment goes right behind it.
    file.insert(file.begin() + 2, exif.begin(), exif.end());
  }
  return file;
}

std::vector<std::uint8_t> WebpFile(int width, int height, const PixelColor& color) {
  std::vector<std::uint8_t> rgb = RgbRows(width, height, color);
  std::uint8_t* webp = nullptr;
  std::size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &webp);
  if (size == 0) throw std::runtime_error("cannot encode the WebP picture");
  std::vector<std::uint8_t> file(webp, webp + size);
  WebPFree(webp);
  return file;
}

std::vector<std::uint8_t> Bmp24File(int width, int height, const PixelColor& color) {
  // Rows are padded to a multiple of four bytes: 501 pixels take 1,503 bytes and become 1,504.
  std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out = {'B', 'M'};
  // The headers take 14 + 40 = 54 bytes, which is both the part added to the file size and, two
  // fields on, the offset of the pixels.
  Put(out, 54 + row * height, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, static_cast<std::uint32_t>(width), 4);
  Put(out, static_cast<std::uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, 24, 2);
  // These fields include the compression, where 0 means none, and the number of colours used,
  // which ReadBmpInfo reads at offset 46.
  for (int i = 0; i < 6; ++i)
    Put(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = color(x, y);
      // BMP stores blue first, so the channels are taken in reverse.
      for (int i = 2; i >= 0; --i)
        out.push_back(Channel(c, i));
    }
    out.insert(out.end(), row - width * 3, 0);
  }
  return out;
}

BmpInfo ReadBmpInfo(const std::vector<std::uint8_t>& bmp) {
  return BmpInfo{static_cast<int>(Read(bmp, 18, 4)), static_cast<int>(Read(bmp, 22, 4)),
                 static_cast<int>(Read(bmp, 28, 2)), Read(bmp, 46, 4)};
}

std::uint32_t BmpPixel(const std::vector<std::uint8_t>& bmp, int x, int y) {
  BmpInfo info = ReadBmpInfo(bmp);
  // The row length is rounded up to whole 32-bit units: 707 pixels of 24 bits are 16,968 bits,
  // hence 531 units or 2,124 bytes.
  std::size_t row = (std::size_t(info.width) * info.bitCount + 31) / 32 * 4;
  // The file holds the bottom row first, so row y from the top lies height - 1 - y rows in. This
  // needs a positive height and a pixel inside the picture.
  std::size_t at = Read(bmp, 10, 4) + row * (info.height - 1 - y);
  // The bytes are blue, green, red, so reading them little-endian gives 0xRRGGBB directly.
  if (info.bitCount == 24) return Read(bmp, at + 3 * x, 3);
  // The pixel byte is an index into the colour table, which starts right behind the two headers.
  // An entry has four bytes, of which the first three are the colour.
  std::size_t entry = 14 + 40 + 4 * std::size_t{bmp.at(at + x)};
  return Read(bmp, entry, 3);
}

}  // namespace vistrel::testing
