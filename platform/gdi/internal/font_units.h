// Sizes that dialogs take from fonts: a template's point size as a font height, and the dialog
// base units that turn dialog units into pixels.
#pragma once

#include "platform/kernel/basic_types.h"
#include "platform/kernel/handles.h"

namespace win::internal {

// A point size as a character height (a negative lfHeight) at 96 dots per inch.
int PointsToHeight(int points);
// Dialog base units of a dialog in a font (the stock system font when the handle names none):
// the average width of the 52 letters of the alphabet, rounded, and the cell height.
SIZE DialogBaseUnits(HFONT font);

}  // namespace win::internal
