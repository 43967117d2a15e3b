/*
 * Loads a .BMP file whole and cuts it at bfOffBits into info and pixel bytes; a file that cannot
 * be opened, is too short or lacks the BM mark gives an error naming the path.
 */
#include "tests/platform/gdi/bmp_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/dib_decoder.h"

namespace vistrel_test {

std::expected<BmpFile, std::string> ReadBmpFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + path.string());
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  win::BITMAPFILEHEADER fileHeader;
  if (bytes.size() < sizeof fileHeader)
    return std::unexpected(path.string() + " is shorter than a file header");
  std::memcpy(&fileHeader, bytes.data(), sizeof fileHeader);
  if (fileHeader.bfType != 0x4D42)
    return std::unexpected(path.string() + " does not start with BM");
  std::size_t infoStart = sizeof fileHeader;
  // An offset inside the file header moves up to its end and one past the file moves down to its
  // size, which leaves bits empty.
  std::size_t bitsStart = std::clamp<std::size_t>(fileHeader.bfOffBits, infoStart, bytes.size());

  win::BITMAPINFOHEADER header;
  std::memcpy(&header, bytes.data() + infoStart, std::min(sizeof header, bytes.size() - infoStart));
  // With a 40-byte header at 8 bits and biClrUsed 0, info takes 1064 bytes unless bfOffBits is
  // below 1078.
  std::size_t infoEnd = std::min(infoStart + win::internal::DibInfoSize(header), bitsStart);
  return BmpFile{{bytes.begin() + infoStart, bytes.begin() + infoEnd},
                 {bytes.begin() + bitsStart, bytes.end()}};
}

}  // namespace vistrel_test
