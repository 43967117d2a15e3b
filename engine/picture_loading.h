// Loading the picture of a turn: from its file, from its stored copy inside a generated saver,
// or the maker's built-in picture.
#pragma once

#include "platform/gdi/gdi.h"

namespace vistrel {

// Reads the current entry's picture into DisplayEngine().picture, makes and realises its
// palette on the window's device context and returns its device-dependent bitmap, or the null
// handle (pictureMissing is then set).
win::HBITMAP LoadPicture();
// Whether the loaded picture has at most 200,000 pixels.
bool PictureFits();

}  // namespace vistrel
