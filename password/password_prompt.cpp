#include "password/password_prompt.h"

#include "dialogs/centered_dialogs.h"
#include "dialogs/text_prompt_dialog.h"
#include "password/password_code.h"
#include "state/app_state.h"
#include "state/config_state.h"

namespace vistrel {

namespace {
constexpr char kPromptResource[] = "Password";
}  // namespace

PromptAnswer AskPassword(win::HWND saverWindow) {
  AppStateRecord& app = AppState();
  app.promptActive = true;
  TakeScreenSize(saverWindow);
  win::SetCursorPos(ConfigState().screenWidth / 2, ConfigState().screenHeight / 2);
  TextPromptDialog prompt(nullptr, kPromptResource, app.saverDescription, "", kMaxPasswordLength);
  int result = prompt.Execute();
  win::SetTimer(saverWindow, kPromptGuardTimer, kPromptGuardMs, nullptr);
  // The typed text is upper-cased by the encoding; the codes are compared exactly.
  if (result == win::IDOK && EncodePassword(prompt.enteredText()) == app.passwordCode)
    return PromptAnswer::Right;
  return PromptAnswer::Refused;
}

}  // namespace vistrel
