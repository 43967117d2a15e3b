// The setup dialog of a generated saver, its main window in Configure mode: the saver's
// description, password protection on or off, and the button that sets the password. Its image
// list is fixed inside the saver's file and cannot be changed here.
#pragma once

#include "platform/framework/dialog.h"

namespace vistrel {

class SetupDialog : public framework::Dialog {
 public:
  // Sets the mode to Saver, so that closing the dialog ends the program.
  SetupDialog();

  // Takes the screen size, shows the protection setting and the description. The dialog stays
  // where its template puts it.
  void SetupWindow() override;
  // Writes "PWProtected" from the check box, flushes CONTROL.INI and closes.
  void Ok(framework::Message& msg) override;

 private:
  void ProtectionChanged() const;
  void SetPassword() const;

  framework::CheckBox protection_;
  framework::Button setPassword_;
};

}  // namespace vistrel
