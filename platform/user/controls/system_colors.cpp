// The system colours of the classic grey scheme and their brushes.
#include <array>

#include "platform/user/controls.h"
#include "platform/user/internal/user_state.h"

namespace win {

namespace {

constexpr std::array<COLORREF, COLOR_BTNHIGHLIGHT + 1> kColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND, the desktop
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

bool Names(int index) {
  return index >= 0 && index < static_cast<int>(kColors.size());
}

}  // namespace

COLORREF GetSysColor(int index) {
  return Names(index) ? kColors[static_cast<std::size_t>(index)] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  if (!Names(index)) return HBRUSH{};
  HBRUSH& brush = internal::UserRecord().sysColorBrushes[index];
  if (!brush) {
    brush = CreateSolidBrush(GetSysColor(index));
    HandleTable::Get().MarkPermanent(brush.raw);
  }
  return brush;
}

HBRUSH SysColorBrushOf(HBRUSH brush) {
  // Handles carry a generation of at least 1 in their high half, so small values are never
  // handles.
  if (brush.raw >= 1 && brush.raw <= kColors.size()) {
    return GetSysColorBrush(static_cast<int>(brush.raw) - 1);
  }
  return brush;
}

}  // namespace win
