// "Save as New Screensaver": turns the maker's image list into a saver of its own, through the
// file-save dialog, the description dialog and the report of what was done.
#pragma once

#include "platform/framework/framework.h"

namespace vistrel {

// The handler of the configuration dialog's button 105; configDialog is the parent of the
// file-save dialog.
void SaveNewSaver(framework::Window& configDialog);

}  // namespace vistrel
