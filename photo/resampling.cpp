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

// Where each EXIF orientation takes the pixel at x, y of the upright picture from: with swap
// from y, x (a quarter turn, its sides swapped), then mirrored across or down the stored picture.
struct Turn {
  bool swap, mirrorX, mirrorY;
};
constexpr Turn kTurns[] = {
    {false, false, false}, {false, false, false}, {false, true, false},
    {false, true, true},   {false, false, true},  {true, false, false},
    {true, false, true},   {true, true, true},    {true, true, false},
};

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
  const Turn& turn = kTurns[orientation];
  Image out{turn.swap ? h : w, turn.swap ? w : h, std::vector<std::uint8_t>(image.rgb.size())};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int a = turn.swap ? y : x, b = turn.swap ? x : y;
      int sx = turn.mirrorX ? w - 1 - a : a, sy = turn.mirrorY ? h - 1 - b : b;
      const std::uint8_t* from = image.rgb.data() + (std::size_t(sy) * w + sx) * 3;
      std::copy(from, from + 3, out.rgb.data() + (std::size_t(y) * out.width + x) * 3);
    }
  }
  return out;
}

}  // namespace vistrel::photo::internal
