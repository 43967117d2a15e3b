// The record of gdi: the screen's format, the stock objects, the default bitmap of memory device
// contexts, the system palette and the order in which bitmaps were read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/system_palette.h"
#include "platform/kernel/layer_state.h"

namespace win::internal {

inline constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;

struct GdiState : platform::LayerState {
  platform::ScreenFormat screen;
  std::optional<std::array<HGDIOBJ, kStockCount>> stock;  // made on first use
  HBITMAP defaultBitmap;                                  // likewise
  SystemPalette systemPalette;
  std::uint64_t bitmapReads = 0;  // the bitmaps' pixels read so far
};

GdiState& Gdi();

}  // namespace win::internal
