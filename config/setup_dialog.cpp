#include "config/setup_dialog.h"

#include "data/settings_store.h"
#include "dialogs/centered_dialogs.h"
#include "password/change_password_dialog.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"

namespace vistrel {

namespace {
constexpr char kResourceName[] = "CorpDialog";
constexpr int kProtection = 601;
constexpr int kSetPassword = 602;
constexpr int kDescription = 105;
}  // namespace

SetupDialog::SetupDialog()
    : Dialog(nullptr, kResourceName),
      protection_(*this, kProtection),
      setPassword_(*this, kSetPassword) {
  AppState().mode = SaverMode::Saver;
  OnCommand(kProtection, [this](framework::Message&) { ProtectionChanged(); });
  OnCommand(kSetPassword, [this](framework::Message&) { SetPassword(); });
}

void SetupDialog::SetupWindow() {
  Dialog::SetupWindow();
  TakeScreenSize(hwnd());
  framework::Application::CmdShow() = win::SW_SHOW;
  if (ReadSettingInt(kPWProtected, 0) != 0) protection_.Check();
  // Checking the box from code sends no click command, and an unset flag changes nothing at all,
  // so the button is brought in line here.
  ProtectionChanged();
  win::SetDlgItemText(hwnd(), kDescription, AppState().saverDescription.c_str());
}

void SetupDialog::ProtectionChanged() const {
  if (protection_.GetCheck() == win::BST_CHECKED) {
    setPassword_.Enable();
  } else {
    setPassword_.Disable();
  }
}

void SetupDialog::SetPassword() const {
  ChangePasswordDialog dialog;
  dialog.Execute();
}

void SetupDialog::Ok(framework::Message& msg) {
  // Read before Dialog::Ok closes the window, while the check box still exists.
  WriteSettingFlag(kPWProtected, protection_.GetCheck() == win::BST_CHECKED);
  FlushProfile(kControlIni);
  Dialog::Ok(msg);
}

}  // namespace vistrel
