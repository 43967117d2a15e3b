// The framework's standard file dialog: File Open or File Save As, with a file name field, the
// files matching a pattern, the folders, OK and Cancel.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/framework/dialog.h"

namespace framework {

class FileDialog : public Dialog {
 public:
  enum class Kind { Open, SaveAs };

  // The controls, with the ids Windows programs know them by.
  static constexpr int kFileNameId = 1152;    // edit: the name, a pattern or a folder
  static constexpr int kFilesId = 1120;       // list: the files matching the pattern
  static constexpr int kFoldersId = 1121;     // list: "[..]" and the subfolders as "[name]"
  static constexpr int kFolderPathId = 1088;  // static: the folder shown

  // buffer holds the initial file name or pattern ("*.BMP", "/home/me/pics/*.bmp",
  // "/home/me/vstest.scr") and receives the chosen file's full path; capacity counts its bytes
  // with the closing zero. Execute gives IDOK or IDCANCEL (-1 when the dialog cannot be made).
  FileDialog(Window* parent, Kind kind, char* buffer, std::size_t capacity);

  // Fills the name field, the current folder and the lists of files and folders; the title is
  // "File Open" or "File Save As" (a derived set-up may change it). A relative start is taken
  // from the working directory; a start folder that is not there gives way to the nearest
  // folder above it that is.
  void SetupWindow() override;
  // What OK does with the name field; true when it names the file to end with, which
  // chosenPath() then gives. A pattern ("*.bmp", "pics/*.avi;*.bmp") or a folder is shown
  // instead. Patterns match without regard to case, and a name without a dot matches "*.*".
  // A name typed without an extension takes the default one: that of the latest patterns whose
  // first is of the form "*.ext" (the initial file name's extension counts as such). An existing
  // file whose extension differs from it only in case is taken as it is; Open takes an existing
  // file without an extension when there is none with it. Open needs an existing file, Save As
  // an existing folder. A full path longer than the buffer can hold is refused. Each refusal is
  // explained in a message box. A derived CanClose may refuse more.
  bool CanClose() override;
  // Enters the selected folder when the folder list has the focus; otherwise ends with IDOK when
  // CanClose agrees, the chosen path written into the buffer.
  void Ok(Message& msg) override;

  Kind kind() const { return kind_; }
  // The full path OK would return, as typed and completed so far.
  const std::string& chosenPath() const { return chosen_; }
  // The folder whose files and subfolders are listed.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  enum class Report { Now, Later };

  void SetPatterns(const std::string& text);
  void Show(const std::filesystem::path& folder, Report report);
  void Fill(const std::vector<std::string>& files, const std::vector<std::string>& folders);
  std::filesystem::path Completed(const std::filesystem::path& target) const;
  std::string FileNameText() const;
  void SetFileNameText(const std::string& text);
  void Tell(const std::string& text);

  Kind kind_;
  char* buffer_;
  std::size_t capacity_;
  ListBox files_;
  ListBox folders_;
  std::string chosen_;
  std::filesystem::path folder_;
  std::string patternText_;  // as typed, patterns separated by ';'
  std::vector<std::string> patterns_;
  std::string defaultExtension_;                   // with its dot; empty for none
  std::vector<std::filesystem::path> folderRows_;  // the folder of each row of the folder list
  std::string pendingReport_;                      // shown once the dialog is on the screen
};

}  // namespace framework
