// What each of the six effects does to the pixels of a frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vistrel {

// Works out the frame parameters of frame f (2..9) into DisplayEngine().build.params.
void FrameParameters(int f);
// Applies effect k to the visited pixel (build.pixelX, build.pixelY), writing into working
// copy k.
void MapPixel(int k);
// Writes one destination pixel of working copy k: the loaded picture's pixel (sourceX,
// sourceY), or the background when out is set. Nothing is read outside the picture's pixel data
// and nothing is written outside the working copy.
void CopyPixel(int k, int sourceX, int sourceY, int destX, int destY, bool out);

// The mappings a visited row at a time, from tables of the current frame worked out once (after
// FrameParameters). For a picture whose rows all lie inside its pixel data and its working
// copies (CoversPicture), MapRow(k, y) leaves working copy k exactly as MapPixel(k) does for the
// pixels x = 1 .. cx + 1 of row y, taking the same random draws.
class RowMapping {
 public:
  static bool CoversPicture();

  RowMapping();
  void MapRow(int k, int y);

 private:
  enum class RunKind : std::uint8_t { kFill, kCopy, kGather };
  // Destination columns first .. first + count - 1 (0-based): background, source columns from
  // source on, or the source columns listed in sourceColumns.
  struct Run {
    RunKind kind;
    std::int32_t first;
    std::int32_t count;
    std::int32_t source;
  };
  // One destination row kind of one effect: rows y (kind 0) or their mirrors ym (kind 1).
  struct RowPlan {
    std::vector<Run> runs;
    std::vector<std::int32_t> sourceColumns;  // per destination column; -1: background
    std::vector<std::int16_t> sourceRows;     // per visited row y; 0: background
  };

  void PlanEffect(int k);
  void PlanColumns(int k, int kind, RowPlan& plan) const;
  // FadeOut: draws the row's visits and marks the columns they turn to background.
  void MarkFaded(int f);
  template <int kBits>
  void WriteRows(int k, int y) const;

  std::array<std::array<RowPlan, 2>, 7> plans_;  // by effect number, then row kind
  std::array<bool, 7> planned_{};
  std::vector<std::int64_t> scaledColumns_;  // sx of each visited column x
  std::vector<std::int64_t> scaledRows_;     // sy of each visited row y
  // FadeOut: 0xFF for each byte (4 bits: each pixel) of the row that becomes background.
  std::vector<std::uint8_t> faded_;
  std::vector<std::uint8_t> backgroundRow_;  // the background's bytes along a row (8, 24 bits)
  std::size_t markBytes_ = 1;                // bytes of faded_ per column
  std::size_t columns_ = 0;
};

}  // namespace vistrel
