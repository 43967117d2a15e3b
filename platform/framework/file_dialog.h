// The framework's standard file dialog: File Open or File Save As, with a file name field, the
// files matching a pattern, the folders, OK and Cancel.
#pragma once

#include <cstddef>

#include "platform/framework/dialog.h"

namespace framework {

class FileDialog : public Dialog {
 public:
  enum class Kind { Open, SaveAs };

  // buffer holds the initial file name or pattern ("*.BMP", "/home/me/pics/*.bmp") and receives
  // the chosen file's full path; capacity counts its bytes with the closing zero. Execute gives
  // IDOK or IDCANCEL.
  FileDialog(Window* parent, Kind kind, char* buffer, std::size_t capacity);

  // Fills the name field, the current folder and the lists of files and folders; the title is
  // "File Open" or "File Save As" (a derived set-up may change it).
  void SetupWindow() override;
  // OK with a pattern or a folder shows it; with a name: a name typed without an extension takes
  // the pattern's, Open needs an existing file, a path longer than the buffer is refused with a
  // message (never cut). A derived CanClose may refuse more.
  bool CanClose() override;

  Kind kind() const { return kind_; }
  // The full path OK would return, as typed and completed so far.
  const std::string& chosenPath() const { return chosen_; }

 private:
  Kind kind_;
  char* buffer_;
  std::size_t capacity_;
  std::string chosen_;
};

}  // namespace framework
