/*
 * Opens its own decoder on each call and steps it frame by frame up to the given time, then
 * renders at native size.
 */
#include "tests/platform/mci/decoded_frame.h"

#include "platform/mci/internal/movie_decoder.h"

namespace vistrel::testing {

std::vector<std::uint32_t> DecodedFrameAt(const std::string& path, std::uint32_t ms) {
  auto decoder = platform::mci::VideoDecoder::Open(path);
  if (!decoder) return {};
  for (;;) {
    std::optional<std::uint32_t> due = (*decoder)->NextFrameMs();
    // A frame due exactly at ms is taken: with frames due at 0, 40 and 80, ms 40 stops before 80.
    if (!due || *due > ms) break;
    (*decoder)->TakeNextFrame();
  }
  int w = (*decoder)->width(), h = (*decoder)->height();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
  (*decoder)->Render(pixels.data(), w, h, w);
  return pixels;
}

}  // namespace vistrel::testing
