// Reading the reference pictures of the tests from PNG files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vistrel_test {

// 8 bits a channel, pixels 0xAARRGGBB, rows top-down.
struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

std::expected<PngPicture, std::string> ReadPng(const std::filesystem::path& path);

}  // namespace vistrel_test
