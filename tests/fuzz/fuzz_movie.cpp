// Movie files of any content opened by the movie device's decoder: every frame that can be read
// is decoded and converted at the movie's size and at twice it, after a rewind once more. Nothing
// is read or written out of bounds, and nothing hangs.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mci/internal/movie_decoder.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr int kMaxFrames = 64;
constexpr int kMaxPixels = 640 * 480;

std::string Setup() {
  const char* tmp = std::getenv("TMPDIR");
  std::string directory = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistrel-fuzz-XXXXXX";
  if (!::mkdtemp(directory.data())) std::abort();
  return directory + "/movie.avi";
}

void PlayThrough(platform::mci::VideoDecoder& movie) {
  int w = movie.width(), h = movie.height();
  bool renders = w * h <= kMaxPixels;
  std::vector<std::uint32_t> pixels(renders ? static_cast<std::size_t>(4 * w * h) : 0);
  for (int frame = 0; frame < kMaxFrames && movie.NextFrameMs(); ++frame) {
    movie.TakeNextFrame();
    if (!renders) continue;
    movie.Render(pixels.data(), w, h, w);
    movie.Render(pixels.data(), 2 * w, 2 * h, 2 * w);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = Setup();
  if (size > kMaxInput) return 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  auto movie = platform::mci::VideoDecoder::Open(path);
  if (!movie) return 0;
  PlayThrough(**movie);
  if ((*movie)->Rewind()) PlayThrough(**movie);
  return 0;
}
