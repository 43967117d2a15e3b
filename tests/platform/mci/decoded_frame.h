// The frames of a movie as the movie device decodes them, for tests of whole runs that compare
// what reached the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::testing {

// The frame of the movie due at ms, at the movie's own size, pixels 0x00RRGGBB; empty when the
// movie cannot be opened.
std::vector<std::uint32_t> DecodedFrameAt(const std::string& path, std::uint32_t ms);

}  // namespace vistrel::testing
