// The common dialogs: choosing a colour.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace win {

inline constexpr DWORD CC_RGBINIT = 0x0001;
inline constexpr DWORD CC_FULLOPEN = 0x0002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;

struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner;
  HINSTANCE hInstance = 0;
  COLORREF rgbResult = 0;              // in with CC_RGBINIT: the colour first selected
  COLORREF* lpCustColors = nullptr;    // 16 custom colours, kept by the caller between calls
  DWORD Flags = 0;
};

// Runs the colour dialog modally: 48 basic colours, the 16 custom colours, OK and Cancel.
// TRUE with rgbResult set on OK; FALSE on Cancel or when it cannot be shown.
BOOL ChooseColor(CHOOSECOLOR* choose);

}  // namespace win
