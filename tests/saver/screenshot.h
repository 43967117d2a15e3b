// The screenshots of scripted runs, read back for pixel checks.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace vistrel::testing {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

std::expected<Screenshot, std::string> ReadScreenshot(const std::string& path);

// The screenshot with each pixel as n x n, as a host shows the program's screen at scale n.
Screenshot Magnified(const Screenshot& shot, int n);

}  // namespace vistrel::testing
