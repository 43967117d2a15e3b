/*
 * Draws the expected notice lines into an off-screen bitmap, which the constructor fills and the
 * destructor takes down, so that a test can compare it with the window pixel by pixel.
 */
#include "tests/engine/notice_band.h"

namespace vistrel::testing {

// The bitmap is made compatible with like and not with dc_, because a new memory DC starts with a
// monochrome bitmap and would pass that format on.
ExpectedNoticeBand::ExpectedNoticeBand(win::HDC like, win::COLORREF background,
                                       const NoticeLines& lines)
    : dc_(win::CreateCompatibleDC(like)),
      bitmap_(win::CreateCompatibleBitmap(like, kWidth, kHeight)),
      previous_(win::SelectObject(dc_, bitmap_)),
      brush_(win::CreateSolidBrush(background)) {
  win::RECT all{0, 0, kWidth, kHeight};
  win::FillRect(dc_, &all, brush_);
  win::SelectObject(dc_, win::GetStockObject(win::SYSTEM_FONT));
  for (const auto& [y, text] : lines)
    win::TextOut(dc_, 0, y, text.data(), static_cast<int>(text.size()));
}

ExpectedNoticeBand::~ExpectedNoticeBand() {
  // A bitmap can't be deleted while it is selected into a DC, so the previous one goes back first.
  win::SelectObject(dc_, previous_);
  win::DeleteObject(bitmap_);
  win::DeleteObject(brush_);
  win::DeleteDC(dc_);
}

}  // namespace vistrel::testing
