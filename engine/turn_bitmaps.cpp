/*
 * Handles enter one list through Adopt and leave it with their object deleted, except in Abandon
 * and moves.
 */
#include "engine/turn_bitmaps.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/verify.h"

namespace vistrel {

TurnBitmaps::TurnBitmaps(TurnBitmaps&& other) noexcept : owned_(std::exchange(other.owned_, {})) {}

TurnBitmaps& TurnBitmaps::operator=(TurnBitmaps&& other) noexcept {
  // The bitmaps held here pass to other, which deletes them when it is reset or destroyed.
  std::swap(owned_, other.owned_);
  return *this;
}

TurnBitmaps::~TurnBitmaps() {
  Reset();
}

win::HBITMAP TurnBitmaps::Adopt(win::HBITMAP bitmap) {
  if (bitmap) owned_.push_back(bitmap);
  return bitmap;
}

void TurnBitmaps::Delete(win::HBITMAP bitmap) {
  const auto it = std::find(owned_.begin(), owned_.end(), bitmap);
  VISTREL_VERIFY(it != owned_.end() && "a bitmap of the turn");
  win::DeleteObject(bitmap);
  // A handle left in the list would be deleted again by Reset.
  owned_.erase(it);
}

void TurnBitmaps::Reset() {
  for (win::HBITMAP bitmap : owned_)
    win::DeleteObject(bitmap);
  owned_.clear();
}

void TurnBitmaps::Abandon() {
  owned_.clear();
}

}  // namespace vistrel
