#include "password/change_password_dialog.h"

#include <array>
#include <string>

#include "data/settings_store.h"
#include "password/password_code.h"
#include "platform/kernel/kernel.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr char kResourceName[] = "NewPassword";
constexpr char kCaption[] = "Change Password";

constexpr int kOldLabel = 100, kNewLabel = 101, kRetypeLabel = 102;
constexpr int kOldField = 104, kNewField = 105, kRetypeField = 106;

constexpr char kOldWrong[] =
    "The value for Old Password is not correct.\r\rCheck your screen-saver password, and then "
    "try again";
constexpr char kMismatch[] =
    "The values for New Password and Retype New Password do not match.\r\rTry again.";
constexpr char kTooLong[] =
    "The new password is longer than 40 characters, more than a screen-saver password can "
    "have.\r\rType a shorter password.";
constexpr char kNotWritten[] =
    "The new password could not be written to CONTROL.INI. The old password stays in "
    "force.\r\rCheck that the settings directory can be written, and then try again.";
constexpr char kNotStorable[] =
    "The new password cannot be kept: its stored form would not read back as written, and the "
    "password could never be typed right again.\r\rChoose another password.";

std::string FieldText(win::HWND dialog, int id) {
  std::array<char, kTextBufferSize> text{};
  // The text is cut to the buffer's size less one for the closing zero. The buffer starts zeroed,
  // so an empty field gives an empty string.
  win::GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
  return text.data();
}

void SetEnabled(const framework::Control& control, bool enabled) {
  if (enabled) {
    control.Enable();
  } else {
    control.Disable();
  }
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog()
    : Dialog(nullptr, kResourceName),
      oldLabel_(*this, kOldLabel),
      oldField_(*this, kOldField),
      newLabel_(*this, kNewLabel),
      newField_(*this, kNewField),
      retypeLabel_(*this, kRetypeLabel),
      retypeField_(*this, kRetypeField) {
  // The handler does not look at which notification came; OldPasswordNotified goes by the field's
  // text alone.
  OnCommand(kOldField, [this](framework::Message&) { OldPasswordNotified(); });
}

void ChangePasswordDialog::SetupWindow() {
  Dialog::SetupWindow();
  for (int field : {kOldField, kNewField, kRetypeField}) {
    win::SendDlgItemMessage(hwnd(), field, win::EM_LIMITTEXT, kMaxPasswordLength, 0);
  }
  bool passwordSet = AppState().passwordSet;
  SetEnabled(oldLabel_, passwordSet);
  SetEnabled(oldField_, passwordSet);
  EnableNewPassword(!passwordSet);
}

void ChangePasswordDialog::OldPasswordNotified() {
  // This only enables: clearing the old field again leaves the new ones open, since the password
  // itself is checked in Ok.
  if (!FieldText(hwnd(), kOldField).empty()) EnableNewPassword(true);
}

void ChangePasswordDialog::EnableNewPassword(bool enable) const {
  for (const framework::Control* c : {&newLabel_, &newField_, &retypeLabel_, &retypeField_})
    SetEnabled(*c, enable);
}

void ChangePasswordDialog::Refuse(const char* text) const {
  win::MessageBox(hwnd(), text, kCaption, win::MB_OK | win::MB_ICONSTOP);
}

void ChangePasswordDialog::Ok(framework::Message& msg) {
  AppStateRecord& app = AppState();
  std::string oldText = FieldText(hwnd(), kOldField);
  std::string newText = FieldText(hwnd(), kNewField);
  std::string retypeText = FieldText(hwnd(), kRetypeField);
  if (app.passwordSet && EncodePassword(oldText) != app.storedPasswordCode) {
    Refuse(kOldWrong);
    return;
  }
  if (newText != retypeText) {
    // The old password has just been accepted; it is not asked for again in this run.
    app.passwordSet = false;
    Refuse(kMismatch);
    return;
  }
  if (newText.size() > kMaxPasswordLength) {
    Refuse(kTooLong);
    return;
  }
  PasswordCode code = EncodePassword(newText);
  if (!win::ProfileValueReadsBack(code)) {
    Refuse(kNotStorable);
    return;
  }
  if (!WritePasswordCode(code)) {
    Refuse(kNotWritten);
    return;
  }
  app.passwordSet = !newText.empty();
  app.passwordCode = code;
  app.storedPasswordCode = code;
  Dialog::Ok(msg);
}

}  // namespace vistrel
