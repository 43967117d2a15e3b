// The common dialogs: choosing a colour.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace win {

inline constexpr DWORD CC_RGBINIT = 0x0001;
inline constexpr DWORD CC_FULLOPEN = 0x0002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;

// lStructSize and hInstance are not looked at; the dialog comes from the platform's own
// template. CC_FULLOPEN and CC_PREVENTFULLOPEN change nothing, as custom colours cannot be
// defined here.
struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner;
  HINSTANCE hInstance = 0;
  COLORREF rgbResult = 0;            // in with CC_RGBINIT: the colour first selected
  COLORREF* lpCustColors = nullptr;  // 16 custom colours, kept by the caller between calls
  DWORD Flags = 0;
};

// Runs the colour dialog modally, centred over the owner, which is disabled meanwhile: a grid of
// the 48 basic colours and one of the 16 custom colours (white when lpCustColors is null). With
// CC_RGBINIT the first swatch equal to rgbResult starts selected. A click selects a swatch, a
// double click selects it and ends with OK, the arrow keys move the selection within a grid.
// TRUE on OK, with rgbResult set to the selected colour (left as it was when none is selected);
// FALSE on Cancel, Escape or closing, with rgbResult left as it was, and when the owner is not a
// window or the dialog cannot be made.
BOOL ChooseColor(CHOOSECOLOR* choose);

}  // namespace win
