// Turning and scaling pictures.
#include <algorithm>
#include <cmath>

#include "photo/internal/image.h"

namespace vistrel::photo::internal {

namespace {

// The source pixels each output pixel of one axis covers, with the share of each.
struct Tap {
  int source;
  float weight;
};
using Taps = std::vector<std::vector<Tap>>;

// Area averaging from size pixels to target pixels: output pixel i covers the source span
// [i * size / target, (i + 1) * size / target), each source pixel weighted by how much of it lies
// inside.
Taps AreaTaps(int size, int target) {
  Taps taps(target);
  double scale = static_cast<double>(size) / target;
  for (int i = 0; i < target; ++i) {
    double begin = i * scale, end = (i + 1) * scale;
    for (int s = static_cast<int>(begin); s < size && s < end; ++s) {
      double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
      if (covered > 0) taps[i].push_back({s, static_cast<float>(covered / scale)});
    }
  }
  return taps;
}

std::uint8_t ToByte(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0l, 255l));
}

// The size a picture of width x height is scaled to.
std::pair<int, int> FittingSize(int width, int height, std::int64_t maxPixels, int maxSide) {
  double pixels = static_cast<double>(width) * height;
  double scale = std::min(
      {1.0, std::sqrt(maxPixels / pixels), static_cast<double>(maxSide) / std::max(width, height)});
  // The slack keeps a side that the scale brings exactly onto a limit from falling below it.
  constexpr double kSlack = 1e-9;
  int w = std::clamp(static_cast<int>(width * scale + kSlack), 1, maxSide);
  int h = std::clamp(static_cast<int>(height * scale + kSlack), 1, maxSide);
  // Rounding may leave a pixel too many; the longer side gives way.
  while (std::int64_t{w} * h > maxPixels)
    (w >= h ? w : h) -= 1;
  return {w, h};
}

}  // namespace

Image FitWithin(Image image, std::int64_t maxPixels, int maxSide) {
  auto [width, height] = FittingSize(image.width, image.height, maxPixels, maxSide);
  if (width == image.width && height == image.height) return image;
  // Rows first into a narrow picture of floats, then its columns.
  Taps across = AreaTaps(image.width, width);
  Taps down = AreaTaps(image.height, height);
  std::vector<float> narrow(std::size_t(width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.rgb.data() + std::size_t(y) * image.width * 3;
    float* out = narrow.data() + std::size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      float sum[3] = {};
      for (const Tap& tap : across[x]) {
        for (int c = 0; c < 3; ++c)
          sum[c] += tap.weight * row[tap.source * 3 + c];
      }
      std::copy(sum, sum + 3, out + x * 3);
    }
  }
  Image scaled{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = scaled.rgb.data() + std::size_t(y) * width * 3;
    for (int i = 0; i < width * 3; ++i) {
      float sum = 0;
      for (const Tap& tap : down[y])
        sum += tap.weight * narrow[std::size_t(tap.source) * width * 3 + i];
      out[i] = ToByte(sum);
    }
  }
  return scaled;
}

Image Orient(const Image& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  int w = image.width, h = image.height;
  // Orientations 5 to 8 turn the picture a quarter, swapping its sides.
  bool turned = orientation >= 5;
  Image out{turned ? h : w, turned ? w : h, std::vector<std::uint8_t>(image.rgb.size())};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
      }
      const std::uint8_t* from = image.rgb.data() + (std::size_t(sy) * w + sx) * 3;
      std::copy(from, from + 3, out.rgb.data() + (std::size_t(y) * out.width + x) * 3);
    }
  }
  return out;
}

}  // namespace vistrel::photo::internal
