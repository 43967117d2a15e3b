// A centred modal dialog with one text field (id 101), made from a template of the program: the
// password prompt at the end of a protected run, and the description asked for a new saver.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "dialogs/centered_dialogs.h"

namespace vistrel {

class TextPromptDialog : public CenteredDialog {
 public:
  // parent: the owner, or null; resourceName: the template; caption: the title shown in place of
  // the template's; startText: what the field holds when the dialog opens; fieldLimit: the most
  // characters the user may type into the field (none: the field's own limit).
  TextPromptDialog(framework::Window* parent, std::string resourceName, std::string caption,
                   std::string startText = "", std::optional<std::size_t> fieldLimit = {});

  // Centres the dialog, keeps its window in AppState().promptWindow until it goes, titles it,
  // puts it above every other window, shows the arrow cursor, limits and fills the field.
  void SetupWindow() override;
  // Takes the field's text into enteredText, then ends the dialog with OK.
  void Ok(framework::Message& msg) override;

  // The text of the field (at most 143 characters) once the dialog has ended with OK; empty
  // before that and after Cancel.
  const std::string& enteredText() const { return enteredText_; }

 private:
  std::string caption_;
  std::string startText_;
  std::optional<std::size_t> fieldLimit_;
  std::string enteredText_;
};

}  // namespace vistrel
