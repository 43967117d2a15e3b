// Loading the picture of a turn: from its file, from its stored copy inside a generated saver,
// or the maker's built-in picture.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace vistrel {

// Reads the current entry's picture into DisplayEngine().picture, makes and realises its
// palette on the window's device context and returns its device-dependent bitmap, or the null
// handle (pictureMissing is then set). Only what the header asks for is read (header, colour
// table, pixel rows), never what follows in the file. Pictures come out bottom-up, their pixel
// rows right behind the colour table, whatever the file's row order and pixel offset. A picture
// over the size limit gets a 1x1 stand-in bitmap and no pixel rows, as it is never drawn.
win::HBITMAP LoadPicture();
// How the loaded picture's size stands against what the engine shows: at most 200,000 pixels,
// and sides of at most 32,763 pixels, which its 16-bit coordinates hold with the tile's border.
enum class PictureSize { Fits, TooManyPixels, SideTooLong };
PictureSize LoadedPictureSize();
// What the saver makes of a picture file named by an entry, decided by the same checks of its
// headers and size that loading a picture makes: Shows, or why it cannot be shown.
enum class PictureVerdict {
  Shows,
  CannotOpen,     // the file cannot be opened
  NotBitmap,      // it does not start with "BM"
  KindNotRead,    // a BMP of a kind the saver does not read
  TooManyPixels,  // more than 200,000 pixels
  SideTooLong,    // a side longer than the engine's coordinates hold
};
PictureVerdict JudgePictureFile(const std::string& path);
// Why the saver does not show a picture of that verdict, as a sentence; empty for Shows.
std::string_view VerdictReason(PictureVerdict verdict);
// Whether the loaded picture's size fits.
bool PictureFits();
// Selects the picture's palette into the window's device context as a foreground palette,
// unrealizes and realizes it; nothing without a palette.
void RealizePicturePalette();

}  // namespace vistrel
