// Reading .BMP files for the tests: the file header, then the info (the header and its colour
// table) and the pixel rows at bfOffBits, the way a loader hands them to GDI.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vistrel_test {

// Each part sits in a buffer of exactly its size, so that the address sanitizer catches a
// decoder reading past either.
struct BmpFile {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;
};

// The info ends where the header says its colour table ends, or at bfOffBits if that comes
// first; the bits run from bfOffBits to the end of the file.
std::expected<BmpFile, std::string> ReadBmpFile(const std::filesystem::path& path);

}  // namespace vistrel_test
