// The process-wide values of the configuration dialogs: the screen size their placement uses,
// the title of the next file dialog, the entry of a single-image test, and the two drawing
// resources the owner-drawn controls share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/handles.h"

namespace vistrel {

struct ConfigStateRecord {
  // The display's size (HORZRES and VERTRES), taken before any centred dialog opens.
  std::int16_t screenWidth = 0;
  std::int16_t screenHeight = 0;
  // A title for the next CenteredFileDialog; empty once that dialog has taken it.
  std::string fileDialogCaption;
  // The list index of the entry whose single-image test is running.
  std::int16_t testedEntry = 0;
  // Made and deleted by the configuration dialog's DrawingResources; null outside it.
  win::HBITMAP LogoBitmap;
  win::HPEN framePen;
};

// The one record of the process.
ConfigStateRecord& ConfigState();
// Back to the start values; for tests.
void ResetConfigState();

}  // namespace vistrel
