// The six effects' pixel mappings. Coordinates and frame parameters are 16-bit integers that
// keep the low 16 bits of their results; scaled source coordinates are kept whole.
#include "engine/pixel_mapping.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/display_state.h"
#include "engine/random.h"

namespace vistrel {

namespace {

constexpr int kRows = 0;     // row plan of the destination rows y
constexpr int kMirrors = 1;  // row plan of their mirror rows ym

constexpr std::int16_t Wrap16(std::int64_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The nearest 32-bit integer, a half going to the even neighbour (the default rounding mode).
std::int32_t Round(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (rounded > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

// Moves both ends apart one step at a time until they are at least 10 apart.
void Spread(std::int16_t& a, std::int16_t& b) {
  while (std::abs(a - b) < 10) {
    const int step = a > b ? 1 : -1;
    a = Wrap16(a + step);
    b = Wrap16(b - step);
  }
}

// centre - round((centre - v) x scale): the source column (or row) of v. It is kept whole, not
// cut to 16 bits, so that a source far outside a wide picture never comes back inside it.
std::int64_t Scaled(std::int16_t centre, std::int16_t v, double scale) {
  return std::int64_t{centre} - Round(Wrap16(centre - v) * scale);
}

// Pixels of 4, 8 and 24 bits; any depth other than 4 and 24 is handled as 8 bits.
template <int kBits>
constexpr int kPixelBytes = kBits == 24 ? 3 : 1;

// Byte offset of the 0-based column within its row.
template <int kBits>
constexpr std::int64_t ColumnOffset(std::int64_t column) {
  if constexpr (kBits == 4) return column / 2;
  return column * kPixelBytes<kBits>;
}

// A 4-bit pixel of an even 0-based column (an odd column counted from 1) is the high nibble.
template <int kBits>
std::uint32_t ReadPixel(const std::uint8_t* at, std::int64_t column) {
  if constexpr (kBits == 4) return (column & 1) == 0 ? *at >> 4 : *at & 0x0Fu;
  if constexpr (kBits == 24) return at[0] | at[1] << 8 | at[2] << 16;
  return *at;
}

template <int kBits>
void WritePixel(std::uint8_t* at, std::int64_t column, std::uint32_t value) {
  if constexpr (kBits == 4) {
    *at = static_cast<std::uint8_t>((column & 1) == 0 ? (*at & 0x0Fu) | value << 4
                                                      : (*at & 0xF0u) | value);
  } else if constexpr (kBits == 24) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
  } else {
    *at = static_cast<std::uint8_t>(value);
  }
}

template <int kBits>
std::uint32_t Background(const DisplayDevice& device) {
  if constexpr (kBits == 4) return static_cast<std::uint32_t>(device.backgroundIndex) & 0x0Fu;
  if constexpr (kBits == 24) {
    const auto& bgr = device.backgroundRGB;
    return bgr[0] | bgr[1] << 8 | bgr[2] << 16;
  }
  return static_cast<std::uint32_t>(device.backgroundIndex) & 0xFFu;
}

// Calls f.template operator()<kBits>() for the picture's depth.
template <class F>
void ForDepth(int bitCount, F&& f) {
  if (bitCount == 4) {
    f.template operator()<4>();
  } else if (bitCount == 24) {
    f.template operator()<24>();
  } else {
    f.template operator()<8>();
  }
}

// Black-and-white and compressed pictures get no pixel written.
bool WritesPixels(const LoadedPicture& picture) {
  return picture.colorCount != 2 && picture.colorCount != 3;
}

std::int64_t DataBytes(const LoadedPicture& picture) {
  return std::int64_t{picture.dataSize} - picture.headerSize;
}

std::int64_t WorkingBytes(const DisplayEngineState& engine, int k) {
  return std::int64_t{win::GlobalSize(engine.build.workingBlock[k])} - engine.picture.headerSize;
}

bool Inside(std::int64_t offset, int bytes, std::int64_t size) {
  return offset >= 0 && offset + bytes <= size;
}

// The visit of the pass whose copy ends up in destination column c of a row: the later of the
// visit x = c (its direct copy) and x = W - c + 1 (its mirror copy into xm). Where both are the
// centre column of an odd width, the effect's copy order into that row decides.
struct Writer {
  std::int16_t x;
  bool mirror;
};

Writer LastWriter(int c, int w, int cx, bool centreMirror) {
  const int direct = c <= cx + 1 ? c : 0;
  const int mirrored = w - c + 1 <= cx + 1 ? w - c + 1 : 0;
  if (direct == mirrored) return {static_cast<std::int16_t>(direct), centreMirror};
  if (direct > mirrored) return {static_cast<std::int16_t>(direct), false};
  return {static_cast<std::int16_t>(mirrored), true};
}

template <int kBits>
void Fill(std::uint8_t* row, std::int32_t first, std::int32_t count, std::uint32_t value) {
  if constexpr (kBits == 8) {
    std::memset(row + first, static_cast<int>(value), static_cast<std::size_t>(count));
  } else {
    for (std::int32_t c = first; c < first + count; ++c)
      WritePixel<kBits>(row + ColumnOffset<kBits>(c), c, value);
  }
}

template <int kBits>
void Copy(std::uint8_t* dest, std::int32_t first, const std::uint8_t* source, std::int32_t from,
          std::int32_t count) {
  if constexpr (kBits == 4) {
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint32_t v = ReadPixel<4>(source + ColumnOffset<4>(from + i), from + i);
      WritePixel<4>(dest + ColumnOffset<4>(first + i), first + i, v);
    }
  } else {
    std::memcpy(dest + ColumnOffset<kBits>(first), source + ColumnOffset<kBits>(from),
                static_cast<std::size_t>(count) * kPixelBytes<kBits>);
  }
}

// Destination columns first .. first + count - 1 from the source columns listed for them; 8-bit
// pixels are stored eight at a time, as the stores would otherwise take longer than the loads.
template <int kBits>
void Gather(std::uint8_t* dest, std::int32_t first, const std::uint8_t* source,
            const std::int32_t* sources, std::int32_t count) {
  std::int32_t c = first;
  if constexpr (kBits == 8) {
    static_assert(std::endian::native == std::endian::little);  // byte i of the word is pixel i
    for (; c + 8 <= first + count; c += 8) {
      std::uint64_t eight = 0;
      for (int i = 0; i < 8; ++i)
        eight |= std::uint64_t{source[sources[c + i]]} << (8 * i);
      std::memcpy(dest + c, &eight, sizeof eight);
    }
  }
  for (; c < first + count; ++c) {
    const std::int32_t s = sources[c];
    WritePixel<kBits>(dest + ColumnOffset<kBits>(c), c,
                      ReadPixel<kBits>(source + ColumnOffset<kBits>(s), s));
  }
}

// The row copied to itself, background where the marks are 0xFF: by bytes for 8 and 24 bits
// (marks and background row give every byte of a pixel), by pixels for 4 bits. The draws are
// random, so the choice is made without a branch; rows and marks never overlap, which lets the
// byte rows be done many at a time.
template <int kBits>
void Fade(std::uint8_t* __restrict dest, const std::uint8_t* __restrict source,
          const std::uint8_t* __restrict faded, const std::uint8_t* __restrict backgroundRow,
          std::int32_t count, std::uint32_t background) {
  if constexpr (kBits == 4) {
    for (std::int32_t c = 0; c < count; ++c) {
      const std::int64_t at = ColumnOffset<kBits>(c);
      const std::uint32_t mask = faded[c];
      WritePixel<kBits>(dest + at, c,
                        (ReadPixel<kBits>(source + at, c) & ~mask) | (background & mask));
    }
  } else {
    for (std::int32_t b = 0; b < count * kPixelBytes<kBits>; ++b)
      dest[b] = static_cast<std::uint8_t>((source[b] & ~faded[b]) | (backgroundRow[b] & faded[b]));
  }
}

}  // namespace

void FrameParameters(int f) {
  BuildState& build = DisplayEngine().build;
  const std::int16_t w = build.pictureWidth;
  const std::int16_t h = build.pictureHeight;
  FrameParams& p = build.params;
  p.cx = Wrap16(w / 2);
  p.cy = Wrap16(h / 2);

  std::int16_t a = f == 9 ? Wrap16(w - 1) : Wrap16((f - 1) * (w / 8));
  std::int16_t b = Wrap16(w - a + 1);
  Spread(a, b);
  p.sxScale = static_cast<double>(w) / Wrap16(b - a);

  std::int16_t c = f == 9 ? h : Wrap16((f - 1) * (h / 8));
  std::int16_t d = Wrap16(h - c);
  Spread(c, d);
  p.syScale = static_cast<double>(h) / Wrap16(d - c);
  p.dropRows = c;
}

void MapPixel(int k) {
  const BuildState& build = DisplayEngine().build;
  const FrameParams& p = build.params;
  const std::int16_t w = build.pictureWidth;
  const std::int16_t h = build.pictureHeight;
  const int f = build.frameBeingBuilt;
  const std::int16_t x = build.pixelX;
  const std::int16_t y = build.pixelY;
  const std::int16_t xm = Wrap16(w - x + 1);
  const std::int16_t ym = Wrap16(h - y + 1);
  switch (k) {
    case kTwirl: {
      const std::int64_t sx = Scaled(p.cx, x, p.sxScale);
      const std::int16_t sxm = Wrap16(w - sx + 1);
      const bool out = sx < 1 || sx > w;
      CopyPixel(k, sx, y, x, y, out);
      CopyPixel(k, sxm, y, xm, y, out);
      CopyPixel(k, sxm, ym, xm, ym, out);
      CopyPixel(k, sx, ym, x, ym, out);
      break;
    }
    case kFlip: {
      const std::int64_t sy = Scaled(p.cy, y, p.syScale);
      const std::int16_t sym = Wrap16(h - sy + 1);
      const bool out = sy < 1 || sy > h;
      CopyPixel(k, x, sy, x, y, out);
      CopyPixel(k, xm, sy, xm, y, out);
      CopyPixel(k, xm, sym, xm, ym, out);
      CopyPixel(k, x, sym, x, ym, out);
      break;
    }
    case kInvert: {
      const std::int64_t sx = Scaled(p.cx, x, p.sxScale);
      const std::int16_t sxm = Wrap16(w - sx + 1);
      const std::int64_t sy = Scaled(p.cy, y, p.syScale);
      const std::int16_t sym = Wrap16(h - sy + 1);
      const bool out = sx < 1 || sx > w || sy < 1 || sy > h;
      CopyPixel(k, sx, sy, x, y, out);
      CopyPixel(k, sxm, sy, xm, y, out);
      CopyPixel(k, sxm, sym, xm, ym, out);
      CopyPixel(k, sx, sym, x, ym, out);
      break;
    }
    case kFadeOut: {
      const bool out = f >= Random(9);
      CopyPixel(k, x, y, x, y, out);
      CopyPixel(k, x, ym, x, ym, out);
      CopyPixel(k, xm, y, xm, y, out);
      CopyPixel(k, xm, ym, xm, ym, out);
      break;
    }
    case kWipe: {
      const std::int16_t step = Wrap16((f - 1) * (w / 7));
      const bool left = f == 9 || step > x;
      const bool right = f == 9 || Wrap16(w - step) < x;
      CopyPixel(k, x, y, x, y, left);
      CopyPixel(k, x, ym, x, ym, left);
      CopyPixel(k, xm, y, xm, y, right);
      CopyPixel(k, xm, ym, xm, ym, right);
      break;
    }
    case kDropOut: {
      const std::int16_t y2 = Wrap16(y + p.dropRows);
      const bool lower = y2 < 1 || y2 > h;
      const std::int16_t fall = Wrap16(y - y2);
      const std::int16_t y3 = Wrap16(Wrap16(fall < 0 ? -fall : fall) + ym);
      const bool upper = y3 < 1 || y3 > h;
      CopyPixel(k, x, y2, x, y, lower);
      CopyPixel(k, xm, y2, xm, y, lower);
      CopyPixel(k, x, y3, x, ym, upper);
      CopyPixel(k, xm, y3, xm, ym, upper);
      break;
    }
    default:
      break;
  }
}

void CopyPixel(int k, int sourceX, int sourceY, int destX, int destY, bool out) {
  if (k < 1 || k > kEffectCount) return;
  const DisplayEngineState& engine = DisplayEngine();
  const LoadedPicture& picture = engine.picture;
  std::uint8_t* const dest = engine.frames.workingBits[k];
  if (!WritesPixels(picture) || dest == nullptr) return;
  const std::int64_t stride = engine.build.stride;
  ForDepth(picture.bitCount, [&]<int kBits>() {
    const std::int64_t destOffset =
        (std::int64_t{destY} - 1) * stride + ColumnOffset<kBits>(std::int64_t{destX} - 1);
    if (!Inside(destOffset, kPixelBytes<kBits>, WorkingBytes(engine, k))) return;
    std::uint32_t value = Background<kBits>(engine.device);
    if (!out) {
      const std::int64_t sourceOffset =
          (std::int64_t{sourceY} - 1) * stride + ColumnOffset<kBits>(std::int64_t{sourceX} - 1);
      if (!Inside(sourceOffset, kPixelBytes<kBits>, DataBytes(picture))) return;
      value = ReadPixel<kBits>(picture.bits + sourceOffset, std::int64_t{sourceX} - 1);
    }
    WritePixel<kBits>(dest + destOffset, std::int64_t{destX} - 1, value);
  });
}

bool RowMapping::CoversPicture() {
  const DisplayEngineState& engine = DisplayEngine();
  const BuildState& build = engine.build;
  const std::int64_t w = build.pictureWidth;
  const std::int64_t h = build.pictureHeight;
  if (w < 1 || h < 1 || build.stride < 1) return false;
  const std::int64_t rowBytes = engine.picture.bitCount == 4 ? (w + 1) / 2 : w * build.pixelFactor;
  const std::int64_t rowsBytes = (h - 1) * build.stride + rowBytes;
  if (rowsBytes > DataBytes(engine.picture)) return false;
  for (int k = 1; k <= kEffectCount; ++k) {
    if (engine.frames.workingBits[k] != nullptr && rowsBytes > WorkingBytes(engine, k))
      return false;
  }
  return true;
}

RowMapping::RowMapping() {
  const BuildState& build = DisplayEngine().build;
  const FrameParams& p = build.params;
  const int w = build.pictureWidth;
  scaledColumns_.resize(static_cast<std::size_t>(p.cx) + 2);
  for (int x = 1; x <= p.cx + 1; ++x)
    scaledColumns_[x] = Scaled(p.cx, static_cast<std::int16_t>(x), p.sxScale);
  scaledRows_.resize(static_cast<std::size_t>(p.cy) + 2);
  for (int y = 1; y <= p.cy + 1; ++y)
    scaledRows_[y] = Scaled(p.cy, static_cast<std::int16_t>(y), p.syScale);
  const DisplayEngineState& engine = DisplayEngine();
  markBytes_ = engine.picture.bitCount == 24 ? 3 : 1;
  columns_ = static_cast<std::size_t>(w);
  backgroundRow_.resize(columns_ * markBytes_);
  faded_.resize(backgroundRow_.size());
  for (std::size_t b = 0; b < backgroundRow_.size(); ++b)
    backgroundRow_[b] = markBytes_ == 3 ? engine.device.backgroundRGB[b % 3]
                                        : static_cast<std::uint8_t>(engine.device.backgroundIndex);
}

void RowMapping::PlanEffect(int k) {
  const BuildState& build = DisplayEngine().build;
  const FrameParams& p = build.params;
  const std::int16_t h = build.pictureHeight;
  for (int kind : {kRows, kMirrors}) {
    RowPlan& plan = plans_[k][kind];
    PlanColumns(k, kind, plan);
    plan.sourceRows.assign(static_cast<std::size_t>(p.cy) + 2, 0);
    for (std::int16_t y = 1; y <= p.cy + 1; ++y) {
      const std::int16_t ym = Wrap16(h - y + 1);
      std::int16_t row = kind == kRows ? y : ym;
      if (k == kFlip || k == kInvert) {
        const std::int64_t sy = scaledRows_[y];
        row = sy < 1 || sy > h ? 0 : kind == kRows ? Wrap16(sy) : Wrap16(h - sy + 1);
      } else if (k == kDropOut) {
        const std::int16_t y2 = Wrap16(y + p.dropRows);
        const std::int16_t fall = Wrap16(y - y2);
        row = kind == kRows ? y2 : Wrap16(Wrap16(fall < 0 ? -fall : fall) + ym);
        if (row < 1 || row > h) row = 0;
      }
      plan.sourceRows[y] = row;
    }
  }
  planned_[k] = true;
}

void RowMapping::PlanColumns(int k, int kind, RowPlan& plan) const {
  const BuildState& build = DisplayEngine().build;
  const std::int16_t w = build.pictureWidth;
  const int cx = build.params.cx;
  const int f = build.frameBeingBuilt;
  // The later copy into a row wins at the centre column of an odd width: for Twirl, Flip and
  // Invert the direct copy in the rows ym, the mirror copy everywhere else.
  const bool centreMirror = !(kind == kMirrors && (k == kTwirl || k == kFlip || k == kInvert));
  const std::int16_t wipeStep = Wrap16((f - 1) * (w / 7));
  plan.sourceColumns.resize(static_cast<std::size_t>(w));
  for (int c = 1; c <= w; ++c) {
    const Writer writer = LastWriter(c, w, cx, centreMirror);
    int source = c;
    bool out = false;
    if (k == kTwirl || k == kInvert) {
      const std::int64_t sx = scaledColumns_[writer.x];
      out = sx < 1 || sx > w;
      source = static_cast<int>(writer.mirror ? w - sx + 1 : sx);
    } else if (k == kWipe) {
      out = f == 9 || (writer.mirror ? Wrap16(w - wipeStep) < writer.x : wipeStep > writer.x);
    }
    plan.sourceColumns[c - 1] = out ? -1 : source - 1;
  }

  // Columns copied in order become one copy when there are enough of them to beat gathering
  // them one by one.
  constexpr std::int32_t kShortestCopy = 32;
  const std::int32_t* const sources = plan.sourceColumns.data();
  plan.runs.clear();
  for (std::int32_t i = 0; i < w;) {
    const std::int32_t s = sources[i];
    std::int32_t count = 1;
    RunKind kind = RunKind::kFill;
    if (s >= 0) {
      while (i + count < w && sources[i + count] == s + count)
        ++count;
      kind = count >= kShortestCopy ? RunKind::kCopy : RunKind::kGather;
    }
    if (kind != RunKind::kCopy && !plan.runs.empty() && plan.runs.back().kind == kind) {
      plan.runs.back().count += count;
    } else {
      plan.runs.push_back({kind, i, count, s});
    }
    i += count;
  }
}

void RowMapping::MapRow(int k, int y) {
  const DisplayEngineState& engine = DisplayEngine();
  if (k < 1 || k > kEffectCount) return;
  if (k == kFadeOut) {
    MarkFaded(engine.build.frameBeingBuilt);
  } else if (!planned_[k]) {
    PlanEffect(k);
  }
  if (!WritesPixels(engine.picture) || engine.frames.workingBits[k] == nullptr) return;
  ForDepth(engine.picture.bitCount, [&]<int kBits>() { WriteRows<kBits>(k, y); });
}

void RowMapping::MarkFaded(int f) {
  // One draw per visited pixel, in the order of the pass, whether or not pixels are written.
  // Visit x decides columns x and W - x + 1; where two visits share a column, the later one's
  // copy is the one that stays, as its mark does here.
  const int cx = DisplayEngine().build.params.cx;
  std::uint8_t* const faded = faded_.data();
  std::uint8_t* const mirrors = faded + columns_ - 1;
  ForEachRandom(9, cx + 1, [&](int i, int draw) {
    const std::uint8_t mark = f >= draw ? 0xFF : 0;
    faded[i] = mark;
    mirrors[-i] = mark;
  });
  if (markBytes_ == 3 && columns_ > 0) {
    // Each mark over its pixel's three bytes, in place from the right: four bytes stored at a
    // time, the first being the last byte of the pixel on the left, which the next store writes.
    for (std::size_t c = columns_ - 1; c > 0; --c) {
      const std::uint32_t spread = faded[c] * 0x01010101u;
      std::memcpy(faded + 3 * c - 1, &spread, sizeof spread);
    }
    faded[1] = faded[2] = faded[0];
  }
}

template <int kBits>
void RowMapping::WriteRows(int k, int y) const {
  const DisplayEngineState& engine = DisplayEngine();
  const BuildState& build = engine.build;
  const std::int32_t w = build.pictureWidth;
  const std::int64_t stride = build.stride;
  const std::uint8_t* const bits = engine.picture.bits;
  const std::uint32_t background = Background<kBits>(engine.device);
  // Row y, then its mirror ym: where they are the same centre row, the copy into ym comes last
  // in every effect's order, as it does here.
  for (int kind : {kRows, kMirrors}) {
    const int row = kind == kRows ? y : build.pictureHeight - y + 1;
    std::uint8_t* const dest = engine.frames.workingBits[k] + (row - 1) * stride;
    if (k == kFadeOut) {
      Fade<kBits>(dest, bits + (row - 1) * stride, faded_.data(), backgroundRow_.data(), w,
                  background);
      continue;
    }
    const RowPlan& plan = plans_[k][kind];
    const std::int16_t sourceRow = plan.sourceRows[y];
    if (sourceRow == 0) {
      Fill<kBits>(dest, 0, w, background);
      continue;
    }
    const std::uint8_t* const source = bits + (sourceRow - 1) * stride;
    const std::int32_t* const sources = plan.sourceColumns.data();
    for (const Run& run : plan.runs) {
      switch (run.kind) {
        case RunKind::kFill:
          Fill<kBits>(dest, run.first, run.count, background);
          break;
        case RunKind::kCopy:
          Copy<kBits>(dest, run.first, source, run.source, run.count);
          break;
        case RunKind::kGather:
          Gather<kBits>(dest, run.first, source, sources, run.count);
          break;
      }
    }
  }
}

}  // namespace vistrel
