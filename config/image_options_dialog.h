// The Image Options dialog: edits one entry of the image list in CurrentEntry (its file,
// background colour, seconds, delay, effects and movement), stores it with OK, deletes it, or
// tests it alone in the saver. Which entry is AppState().nextEntry: 1 to entryCount for a stored
// one, entryCount + 1 for a new one once its file is being chosen, 0 for the add row before that
// (and for a whole visit when the list is full).
#pragma once

#include <map>

#include "config/owner_draw_control.h"
#include "dialogs/centered_dialogs.h"

namespace vistrel {

class ImageOptionsDialog : public CenteredDialog {
 public:
  // parent: the configuration dialog, which runs it modally.
  explicit ImageOptionsDialog(framework::Window* parent);

  // Decodes the entry (or keeps the tested values when reopened after a single-image test) and
  // shows its numbers; the add row gets the new-entry defaults and, 300 ms later, the file dialog
  // and the colour dialog.
  void SetupWindow() override;
  // Reads the two numbers into CurrentEntry and stores the entry; ends with IDOK.
  void Ok(framework::Message& msg) override;

 private:
  void DrawItem(framework::Message& msg);
  void Timer(framework::Message& msg);
  void ChangeImage();
  // For a chosen picture the saver cannot show but a copy of which it can (a PNG, JPEG or WebP
  // file, a BMP of too many pixels or of a kind it does not read), asks whether to make that
  // copy, and on Yes makes it and takes it into the entry.
  void OfferFittingCopy();
  void ChangeColor();
  void FlipEffect(int id);
  void ClickMovement(int id);
  void Delete();
  void Test(framework::Message& msg);
  void RedrawControl(int id) const;

  // The file dialog of a new entry was cancelled and the dialog is closing.
  bool cancelled = false;
  // The panel, the frames and the nine options, by control id.
  std::map<int, OwnerDrawControl> controls_;
};

}  // namespace vistrel
