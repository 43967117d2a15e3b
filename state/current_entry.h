// The process-wide record of the picture or movie being shown or edited: one entry of the image
// list decoded (see data/image_entry.h).
#pragma once

#include <cstdint>
#include <string>

namespace vistrel {

// The decoded entry being shown or edited; the member initialisers are the start values.
struct CurrentEntryRecord {
  std::string path;
  std::int16_t backRed = 192;
  std::int16_t backGreen = 192;
  std::int16_t backBlue = 192;
  std::int16_t secondsOnScreen = 0;
  std::int16_t delayMs = 0;
  bool flip = true;
  bool twirl = true;
  bool invert = true;
  bool fadeOut = false;
  bool wipe = false;
  bool dropOut = false;
  bool floating = false;
  bool centered = false;
  bool leftRight = false;
  std::int32_t location = 0;  // offset of the stored copy in the running executable; 0: none
  bool isMovie = false;
};

// The one CurrentEntry of the process.
CurrentEntryRecord& CurrentEntry();
// Back to the start values; for tests and the program's start.
void ResetCurrentEntry();

}  // namespace vistrel
