// What the dialog manager keeps for each dialog, shared by its creation, its window procedure
// and its keyboard interface.
#pragma once

#include <vector>

#include "platform/user/dialogs.h"

namespace win::internal {

struct DialogRecord {
  DLGPROC proc = nullptr;
  HFONT font;  // the dialog font, deleted with the dialog; null for the system font
  SIZE baseUnits;
  bool ended = false;  // EndDialog was called
  int result = IDCANCEL;
  int defaultId = 0;  // the default push button's id; 0 for none
  HWND focusSave;     // the control to give the focus to when the dialog is activated
  HWND lookFocus;     // the focus the default-button look was last set for
};

// The record of a dialog; null for any other window.
DialogRecord* FindDialog(HWND hwnd);

// Makes a dialog and its controls and sends it WM_INITDIALOG; it is still hidden. The owner is
// a top-level window or null.
HWND MakeDialog(const platform::DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
// Disables the windows, shows the dialog and runs its messages until EndDialog; then enables
// the windows again, destroys the dialog and returns its result.
int RunModal(HWND dialog, std::vector<HWND> disable);

// Gives the focus to a control of the dialog (selecting all of an edit control's text) and the
// default-button look to the push button that has the focus, or else to the default button.
void SetDialogFocus(HWND dialog, HWND control);
void UpdateDefaultLook(HWND dialog, HWND focus);

}  // namespace win::internal
