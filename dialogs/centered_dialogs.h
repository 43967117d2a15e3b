// The one placement of the program's modal dialogs: centred across the screen, with the middle
// at the screen height divided by 2.3 (about 43 % of the way down), and the dialog types that
// apply it.
#pragma once

#include <array>
#include <string>

#include "data/settings_store.h"
#include "platform/framework/dialog.h"
#include "platform/framework/file_dialog.h"

namespace vistrel {

// Takes the display's size (HORZRES and VERTRES of a device context of window) into
// ConfigState(), where the placement below finds it.
void TakeScreenSize(win::HWND window);

// The top-left corner that places a client area of w x h pixels by the rule, for the screen size
// in ConfigState().
win::POINT CenteredOrigin(int w, int h);

// Moves a dialog with a caption bar to the centred place, sized for its client area with the
// dialog frame and the caption bar around it.
void CenterDialog(win::HWND window);

// A modal dialog whose set-up centres it.
class CenteredDialog : public framework::Dialog {
 public:
  using Dialog::Dialog;
  void SetupWindow() override;
};

// The name a file dialog starts with and the full path it returns.
using FileNameBuffer = std::array<char, kTextBufferSize>;

// The framework's file dialog, centred, titled once by ConfigState().fileDialogCaption. A path
// longer than the buffer holds is refused, and so, for the File Open kind, is a path with a
// comma: an image entry separates its fields with commas and could not hold it.
class CenteredFileDialog : public framework::FileDialog {
 public:
  CenteredFileDialog(framework::Window* parent, Kind kind, FileNameBuffer& buffer);
  void SetupWindow() override;
  bool CanClose() override;
};

}  // namespace vistrel
