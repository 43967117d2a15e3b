// What the program carries with it: its cursor, icons, logo bitmap and dialog templates,
// registered with the platform once at start.
#pragma once

namespace vistrel {

void RegisterProgramResources();

}  // namespace vistrel
