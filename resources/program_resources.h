// What the program carries with it: its cursor and icons (and, later, its dialog templates and
// bitmaps), registered with the platform once at start.
#pragma once

namespace vistrel {

void RegisterProgramResources();

}  // namespace vistrel
