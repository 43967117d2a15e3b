// The pictures the saver shows: at most 200,000 pixels, and sides of at most 32,763 pixels, which
// the engine's 16-bit coordinates hold together with the tile's border of 2 pixels on each side.
#pragma once

#include <cstdint>
#include <limits>

namespace vistrel {

inline constexpr std::int64_t kMaxPicturePixels = 200000;
inline constexpr std::int64_t kMaxPictureSide = std::numeric_limits<std::int16_t>::max() - 2 * 2;

}  // namespace vistrel
