// The dialog that sets, changes or removes the screen-saver password that every screen saver
// shares: it asks for the old password when one is set, takes the new one twice and writes its
// code to CONTROL.INI.
#pragma once

#include "platform/framework/dialog.h"

namespace vistrel {

class ChangePasswordDialog : public framework::Dialog {
 public:
  // No owner; the template places the dialog itself.
  ChangePasswordDialog();

  // Enables the old password's label and field when a password is set, the new ones otherwise.
  void SetupWindow() override;
  // Checks the old password against the stored code and the new one against its retyping, then
  // writes the new code and closes. Every refusal says why and leaves the dialog open.
  void Ok(framework::Message& msg) override;

 private:
  void OldPasswordNotified();
  void EnableNewPassword(bool enable) const;
  void Refuse(const char* text) const;

  framework::Control oldLabel_;
  framework::Control oldField_;
  framework::Control newLabel_;
  framework::Control newField_;
  framework::Control retypeLabel_;
  framework::Control retypeField_;
};

}  // namespace vistrel
