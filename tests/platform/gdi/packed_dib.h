// A packed DIB as one run of bytes, the form the DIB fuzzer takes: the header, its colour table,
// then the pixel rows. Shared by the fuzzer and the test that replays its inputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/dib_decoder.h"

namespace vistrel_test {

// Keeps every fuzzed picture small enough to allocate and fill quickly.
inline constexpr std::size_t kFuzzMaxPixels = std::size_t{1} << 20;

struct PackedDib {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;
};

// Splits where the header says its colour table ends (at most at the end of the bytes). Each
// part is copied into a buffer of exactly its size, so that the address sanitizer catches a
// read past either.
inline PackedDib SplitPackedDib(std::span<const std::uint8_t> bytes) {
  win::BITMAPINFOHEADER header;
  if (!bytes.empty()) std::memcpy(&header, bytes.data(), std::min(sizeof header, bytes.size()));
  std::size_t infoSize = std::min(win::internal::DibInfoSize(header), bytes.size());
  return {{bytes.begin(), bytes.begin() + infoSize}, {bytes.begin() + infoSize, bytes.end()}};
}

}  // namespace vistrel_test
