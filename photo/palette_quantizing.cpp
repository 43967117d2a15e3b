// A palette of the picture's own colours by median cut, and Floyd-Steinberg dithering onto it.
#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "photo/internal/image.h"

namespace vistrel::photo::internal {

namespace {

// Quantize stores each index in one byte, so 256 entries is the most it can address; a larger
// palette would wrap in that cast.
constexpr std::size_t kPaletteColors = 256;

// One distinct colour of the picture and the number of pixels that have it.
struct Color {
  std::array<std::uint8_t, 3> rgb;
  std::uint32_t count;
};

// A box of colours: a range of the colour list.
struct Box {
  std::size_t begin, end;
};

// Returns the largest difference between highest and lowest value among the three channels and
// puts that channel in channel. With reds 10 to 40, greens 0 to 90 and blues all 5 it returns 90
// and channel 1. The box must hold a colour, as the iterators found are dereferenced.
int Spread(const std::vector<Color>& colors, const Box& box, int* channel) {
  // Starting below zero lets a spread of 0 win too, so channel is set even for a box of equal
  // values.
  int best = -1;
  for (int c = 0; c < 3; ++c) {
    auto [low, high] =
        std::minmax_element(colors.begin() + box.begin, colors.begin() + box.end,
                            [c](const Color& a, const Color& b) { return a.rgb[c] < b.rgb[c]; });
    int spread = high->rgb[c] - low->rgb[c];
    if (spread > best) {
      best = spread;
      *channel = c;
    }
  }
  return best;
}

// Splits boxes at the median pixel of their widest channel, the box of the widest spread first,
// until there are enough boxes or none holds two colours.
std::vector<Box> MedianCut(std::vector<Color>& colors) {
  std::vector<Box> boxes{{0, colors.size()}};
  while (boxes.size() < kPaletteColors) {
    // Stays at -1 only when no box holds two colours, which ends the cutting.
    int widest = -1, channel = 0;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int c = 0;
      int spread = Spread(colors, boxes[i], &c);
      if (spread > widest) {
        widest = spread;
        channel = c;
        chosen = i;
      }
    }
    if (widest < 0) break;
    Box box = boxes[chosen];
    auto first = colors.begin() + box.begin, last = colors.begin() + box.end;
    // Sorting moves colours only inside this box's range, so the ranges of the other boxes stay
    // valid.
    std::sort(first, last, [channel](const Color& a, const Color& b) {
      return a.rgb[channel] < b.rgb[channel];
    });
    std::uint64_t total = 0;
    for (auto it = first; it != last; ++it)
      total += it->count;
    std::uint64_t below = 0;
    std::size_t split = box.begin;
    // Stops at the colour whose count brings the sum to half the pixels. Counts 5, 1, 1, 1 have a
    // half of 4, so it stops at the first.
    while (split < box.end - 1 && (below += colors[split].count) < total / 2)
      ++split;
    // The colour that reached the half goes to the lower box. The clamp leaves each side at least
    // one colour, even if the last one holds most pixels.
    split = std::clamp(split + 1, box.begin + 1, box.end - 1);
    boxes[chosen] = {box.begin, split};
    boxes.push_back({split, box.end});
  }
  return boxes;
}

// Compares squared distances, which order colours as the true ones would and stay within 3 * 255 *
// 255 = 195075. On a tie the lower index wins.
std::size_t Nearest(const std::vector<std::uint8_t>& palette, int r, int g, int b) {
  std::size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size() / 3; ++i) {
    int dr = r - palette[3 * i], dg = g - palette[3 * i + 1], db = b - palette[3 * i + 2];
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

// A picture of at most 256 colours keeps them exactly: each ends in a box of its own, so the
// dithering finds no error to spread.
Indexed Quantize(const Image& image) {
  std::unordered_map<std::uint32_t, std::uint32_t> counts;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3)
    ++counts[image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]];
  std::vector<Color> colors;
  colors.reserve(counts.size());
  for (auto [key, count] : counts) {
    colors.push_back({{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                       static_cast<std::uint8_t>(key)},
                      count});
  }
  Indexed indexed;
  for (const Box& box : MedianCut(colors)) {
    std::uint64_t sum[3] = {}, total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      for (int c = 0; c < 3; ++c)
        sum[c] += std::uint64_t{colors[i].rgb[c]} * colors[i].count;
      total += colors[i].count;
    }
    // The mean is weighted by pixels, and adding half of total rounds it to the nearest: 10 three
    // times and 20 once give (50 + 2) / 4 = 13.
    for (int c = 0; c < 3; ++c)
      indexed.palette.push_back(static_cast<std::uint8_t>((sum[c] + total / 2) / total));
  }

  // Each pixel's error goes 7/16 to the right, 3/16 down left, 5/16 down, 1/16 down right.
  int w = image.width;
  // Errors are kept in sixteenths. Pixel x has its slot at x + 1, and the spare slot at each end
  // takes what falls outside the row, so the edges need no tests.
  std::vector<int> here((w + 2) * 3), below((w + 2) * 3);
  indexed.indices.resize(std::size_t(w) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::fill(below.begin(), below.end(), 0);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* pixel = image.rgb.data() + (std::size_t(y) * w + x) * 3;
      int wanted[3];
      // Dividing only here, once the shares are summed, avoids rounding each share on its own.
      for (int c = 0; c < 3; ++c)
        wanted[c] = std::clamp(pixel[c] + here[(x + 1) * 3 + c] / 16, 0, 255);
      std::size_t index = Nearest(indexed.palette, wanted[0], wanted[1], wanted[2]);
      indexed.indices[std::size_t(y) * w + x] = static_cast<std::uint8_t>(index);
      for (int c = 0; c < 3; ++c) {
        int error = wanted[c] - indexed.palette[3 * index + c];
        here[(x + 2) * 3 + c] += error * 7;
        below[x * 3 + c] += error * 3;
        below[(x + 1) * 3 + c] += error * 5;
        below[(x + 2) * 3 + c] += error;
      }
    }
    // The errors gathered for the next row become its own; the old buffer is cleared before it is
    // used again.
    std::swap(here, below);
  }
  return indexed;
}

}  // namespace vistrel::photo::internal
