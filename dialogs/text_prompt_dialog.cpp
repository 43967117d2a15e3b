/*
 * Runs a one-field prompt on top of the centring in CenteredDialog. While the window lives,
 * AppState().promptWindow holds its handle; the typed text is kept in the object, so it outlasts
 * the window.
 */
#include "dialogs/text_prompt_dialog.h"

#include <array>
#include <utility>

#include "data/settings_store.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"

namespace vistrel {

namespace {
constexpr int kTextField = 101;
}  // namespace

TextPromptDialog::TextPromptDialog(framework::Window* parent, std::string resourceName,
                                   std::string caption, std::string startText,
                                   std::optional<std::size_t> fieldLimit)
    : CenteredDialog(parent, std::move(resourceName)),
      caption_(std::move(caption)),
      startText_(std::move(startText)),
      fieldLimit_(fieldLimit) {
  OnMessage(win::WM_DESTROY, [this](framework::Message& msg) {
    // Cleared only if it still names this window, so another prompt's handle is left alone.
    if (AppState().promptWindow == hwnd()) AppState().promptWindow = win::HWND{};
    DefWndProc(msg);
  });
}

void TextPromptDialog::SetupWindow() {
  CenteredDialog::SetupWindow();
  AppState().promptWindow = hwnd();
  win::SetWindowText(hwnd(), caption_.c_str());
  // The two flags make the call ignore the zeros, so the centred place and size stay.
  win::SetWindowPos(hwnd(), win::HWND_TOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  win::SetCursor(win::LoadCursor(0, win::IDC_ARROW));
  // EM_LIMITTEXT restricts typing only; a longer startText set below is not cut.
  if (fieldLimit_) win::SendDlgItemMessage(hwnd(), kTextField, win::EM_LIMITTEXT, *fieldLimit_, 0);
  win::SetDlgItemText(hwnd(), kTextField, startText_.c_str());
}

void TextPromptDialog::Ok(framework::Message& msg) {
  std::array<char, kTextBufferSize> text{};
  // Text beyond the buffer is cut, with the terminator kept.
  win::GetDlgItemText(hwnd(), kTextField, text.data(), static_cast<int>(text.size()));
  enteredText_ = text.data();
  CenteredDialog::Ok(msg);
}

}  // namespace vistrel
