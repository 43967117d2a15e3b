// The bitmaps of one turn: the picture's and those of the effect frames. The frame tables hold
// the picture's bitmap in many slots and each frame in two; this is where each of them is owned
// once, so the tables are plain views and the end of a turn deletes every bitmap exactly once.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/gdi.h"

namespace vistrel {

class TurnBitmaps {
 public:
  TurnBitmaps() = default;
  TurnBitmaps(const TurnBitmaps&) = delete;
  TurnBitmaps& operator=(const TurnBitmaps&) = delete;
  TurnBitmaps(TurnBitmaps&& other) noexcept;
  TurnBitmaps& operator=(TurnBitmaps&& other) noexcept;
  // Deletes what is still held.
  ~TurnBitmaps();

  // Takes a bitmap just made into the turn and gives it back for the tables; an empty handle
  // stays empty and is not held.
  win::HBITMAP Adopt(win::HBITMAP bitmap);
  // Deletes one bitmap of the turn before the turn ends; it must be one of the turn's.
  void Delete(win::HBITMAP bitmap);
  // Deletes every bitmap of the turn: its end.
  void Reset();
  // Lets go of every bitmap without deleting it, for a process whose objects were all dropped
  // under it (tests that start again from a clean platform).
  void Abandon();

  std::size_t Count() const { return owned_.size(); }

 private:
  std::vector<win::HBITMAP> owned_;
};

}  // namespace vistrel
