// The frame builder's test bench: a hidden window on the headless screen, synthetic pictures
// put in place as the loaded picture of a turn, and the frames the builder hands over. A
// FrameTurn is one such turn, made when it is constructed and dropped when it goes; the
// fixtures below give each test, or each case of a table, its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "tests/engine/case_name.h"

namespace vistrel::testing {

// The pixel of column c and row r of a picture, both 1-based, row 1 at the bottom: a palette
// index, or 0x00RRGGBB at 24 bits.
using PixelValue = std::function<std::uint32_t(int c, int r)>;

// A 24-bit pixel that names its own place: blue and green are the low bytes of column and row,
// red holds their high nibbles. The background of the tests has a red no such pixel has.
std::uint32_t CoordinateColor(int c, int r);
inline constexpr std::uint32_t kBackgroundColor = 0xEE2211;  // 0x00RRGGBB
inline constexpr std::int16_t kBackgroundIndex4 = 0x0B;
inline constexpr std::int16_t kBackgroundIndex8 = 0xB7;
inline constexpr std::uint32_t kSeed = 20240607;

struct SyntheticPicture {
  int width = 1;
  int height = 1;
  int bitCount = 8;
  PixelValue value{};  // by default CoordinateColor at 24 bits, a pattern of indices below
  std::uint32_t compression = 0;
  // Bytes of pixel data the block holds, when fewer than the rows need (a truncated file).
  std::optional<std::int32_t> pixelBytes{};
};

// Where a destination pixel came from: a source place, or the background.
struct Source {
  int c = 0;
  int r = 0;
  bool background = false;
  bool operator==(const Source&) const = default;
};

using FrameRows = std::vector<std::uint8_t>;

class FrameTurn {
 public:
  FrameTurn();
  FrameTurn(const FrameTurn&) = delete;
  FrameTurn& operator=(const FrameTurn&) = delete;
  ~FrameTurn();

  // The picture as the loader leaves it: block, header, colour table, palette, frame 1.
  void Load(const SyntheticPicture& picture);
  // Sets exactly these effects in the entry, and noEffects as the start of a turn does.
  void Enable(std::initializer_list<int> effects);
  // The building as the saver's ticks drive it: effect 1, pending at the start of every turn,
  // then Step until no effect is being built. Returns the number of steps.
  int Build();
  // One BuildStep, its finished frames kept in frames_.
  void Step();
  // The same frames as the pass of FrameParameters and MapPixel, pixel by pixel, makes them.
  std::map<std::pair<int, int>, FrameRows> PixelByPixelFrames();

  // The pixel rows of frame f of effect k as the builder handed them over.
  const FrameRows& Frame(int k, int f) const;
  std::uint32_t PixelOf(const FrameRows& rows, int c, int r) const;
  std::uint32_t PictureValue(int c, int r) const;
  // For 24-bit coordinate pictures.
  Source SourceOf(int k, int f, int c, int r) const;
  std::uint32_t Background() const;
  int Width() const { return picture_.width; }
  int Height() const { return picture_.height; }
  int Stride() const;

  std::map<std::pair<int, int>, FrameRows> frames_;

 private:
  // The screen, the window and the engine's start values; a fatal failure stops it.
  void Open();
  std::int64_t WorkingBytes() const;

  SyntheticPicture picture_;
  FrameObserver keepFrames_;
};

class FrameTest : public ::testing::Test, public FrameTurn {};

// A table of cases, each with a turn of its own.
template <class Case>
class FrameCaseTest : public FrameTest, public ::testing::WithParamInterface<Case> {};

}  // namespace vistrel::testing
