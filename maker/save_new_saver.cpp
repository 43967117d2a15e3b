#include "maker/save_new_saver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "data/image_entry.h"
#include "data/saver_file_layout.h"
#include "data/settings_store.h"
#include "data/setup_fields.h"
#include "dialogs/centered_dialogs.h"
#include "dialogs/text_prompt_dialog.h"
#include "engine/picture_loading.h"
#include "maker/saver_writer.h"
#include "maker/setup_program.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr char kDirectorySeparator = '/';
constexpr char kUnableCaption[] = "Unable to create new saver";
constexpr char kStoringCaption[] = "Pictures the saver cannot show";
constexpr char kDefaultName[] = "vstest.scr";
constexpr std::string_view kSaverExtension = ".scr";
constexpr char kFileExists[] = "FileExists";
constexpr char kNameSaver[] = "NameSaver";
constexpr char kSaverSaved[] = "SaverSaved";
constexpr int kSavedText = 101;

constexpr char kSavedNote[] =
    "You may need to close Desktop and re-open it to find your new saver in the saver list.";
constexpr char kSetupMade[] =
    "The setup program VISTRSET.EXE was modified to install this screen saver.";
constexpr char kSetupCopied[] =
    "The setup program VISTRSET.EXE beside the maker cannot be changed, so a setup program that "
    "installs this screen saver was written as ";
constexpr char kSetupNotMade[] =
    "The setup program was NOT created because the \"Store Bitmaps in Saver\" option was not "
    "selected.";

// What the save writes to and the name the setup program gets.
struct Target {
  std::string targetPath{};
  std::string targetName{};
};

bool ContainsNoCase(std::string_view text, std::string_view part) {
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

// The chosen path with ".scr" behind it unless it holds that text in any case; paths keep their
// case, as a file system that minds case needs.
Target TargetFor(const std::string& chosen) {
  Target target{.targetPath = chosen};
  if (!ContainsNoCase(chosen, kSaverExtension)) target.targetPath += kSaverExtension;
  std::size_t slash = target.targetPath.rfind(kDirectorySeparator);
  target.targetName =
      slash == std::string::npos ? target.targetPath : target.targetPath.substr(slash + 1);
  std::erase(target.targetName, ' ');
  return target;
}

// The file dialog's first name: the folder last saved to, else the settings directory, followed
// by "vstest.scr". A folder too long to fit the buffer with the name gives way to the next; the
// name alone starts in the dialog's current folder.
FileNameBuffer StartName() {
  FileNameBuffer buffer{};
  std::string name = kDefaultName;
  for (const std::string& folder : {ReadSettingText(kFileSave), AppState().windowsDirectory}) {
    if (!folder.empty() && folder.size() + name.size() < buffer.size()) {
      name = folder + name;
      break;
    }
  }
  std::ranges::copy(name, buffer.begin());
  return buffer;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void Tell(const std::string& text) {
  win::MessageBox(win::GetFocus(), text.c_str(), kUnableCaption,
                  win::MB_OK | win::MB_ICONEXCLAMATION);
}

// Why the target cannot be taken, if it cannot: the running program must not be replaced, and
// a name that the setup program's field cannot hold would make a setup program that names
// another file.
std::optional<std::string> Refusal(const Target& target) {
  const AppStateRecord& app = AppState();
  if (SameFile(target.targetPath, app.programFile))
    return "The file " + target.targetPath +
           " is the program that is running and cannot be replaced. Please choose another name.";
  if (app.makeSetup && app.storeFiles && target.targetName.size() > kSetupNameWidth)
    return "The name " + target.targetName + " is longer than the " +
           std::to_string(kSetupNameWidth) +
           " characters the setup program can hold. Please choose a shorter name.";
  return std::nullopt;
}

// The file dialog, again while the user declines to overwrite or the name is refused; nothing
// when the user cancels.
std::optional<Target> ChooseTarget(framework::Window& configDialog) {
  for (;;) {
    FileNameBuffer buffer = StartName();
    CenteredFileDialog dialog(&configDialog, CenteredFileDialog::Kind::SaveAs, buffer);
    if (dialog.Execute() != win::IDOK) return std::nullopt;
    std::string chosen = buffer.data();
    WriteSettingFolder(kFileSave, chosen);
    Target target = TargetFor(chosen);
    if (auto refusal = Refusal(target)) {
      Tell(*refusal);
      continue;
    }
    if (!Exists(target.targetPath)) return target;
    CenteredDialog exists(nullptr, kFileExists);
    if (exists.Execute() == win::IDOK) return target;
  }
}

// Says what the save did; its text is written when it opens.
class SaverSavedDialog : public CenteredDialog {
 public:
  explicit SaverSavedDialog(std::string text)
      : CenteredDialog(nullptr, kSaverSaved), text_(std::move(text)) {}
  void SetupWindow() override {
    CenteredDialog::SetupWindow();
    win::SetDlgItemText(hwnd(), kSavedText, text_.c_str());
  }

 private:
  std::string text_;
};

// The report; setup says where the patched setup program went, when it was patched.
std::string SavedText(const SetupPatched& setup) {
  const AppStateRecord& app = AppState();
  std::string text = kSavedNote;
  if (!app.makeSetup) return text;
  text += "\r\r";
  if (!app.storeFiles) return text + kSetupNotMade;
  if (setup.place == SetupPlace::BesideTheSaver) return text + kSetupCopied + setup.path + ".";
  return text + kSetupMade;
}

// With storing on, warns once of the listed pictures the saver cannot show, which would be
// stored for nothing; whether the user goes on. A file that cannot be opened is not among them:
// writing the saver tells of it.
bool StoringWarningTaken() {
  const AppStateRecord& app = AppState();
  if (!app.storeFiles) return true;
  std::string unshown;
  for (int i = 1; i <= app.entryCount; ++i) {
    std::string path = EntryPath(app.imageList[i]);
    if (IsMoviePath(path)) continue;
    PictureVerdict verdict = JudgePictureFile(path);
    if (verdict == PictureVerdict::Shows || verdict == PictureVerdict::CannotOpen) continue;
    unshown += "\r" + path + ": " + std::string(VerdictReason(verdict));
  }
  if (unshown.empty()) return true;
  std::string text =
      "The saver cannot show these pictures, so storing them would only make it "
      "larger:" +
      unshown + "\r\rSave the new saver all the same?";
  return win::MessageBox(win::GetFocus(), text.c_str(), kStoringCaption,
                         win::MB_OKCANCEL | win::MB_ICONEXCLAMATION) == win::IDOK;
}

}  // namespace

void SaveNewSaver(framework::Window& configDialog) {
  AppStateRecord& app = AppState();
  if (CurrentEntry().path.empty()) {
    win::MessageBox(win::GetFocus(), "Please select a new image first.", kUnableCaption,
                    win::MB_OK);
    return;
  }
  std::optional<Target> target = ChooseTarget(configDialog);
  if (!target) return;

  TextPromptDialog name(nullptr, kNameSaver, app.saverDescription, ReadSettingText(kSaverDesc));
  if (name.Execute() != win::IDOK) return;
  WriteSettingText(kSaverDesc, name.enteredText());
  if (!StoringWarningTaken()) return;

  NewSaverFile saver{.maker = app.programFile,
                     .layout = ProgramLayout(),
                     .target = target->targetPath,
                     .imageList = app.imageList,
                     .entryCount = app.entryCount,
                     .storeFiles = app.storeFiles ? StoreFiles::Yes : StoreFiles::No,
                     .description = name.enteredText()};
  if (auto written = WriteSaverFile(saver); !written) {
    Tell("The new saver was not saved, and no file was changed: " + written.error() + ".");
    return;
  }
  SetupPatched setup{SetupPlace::Nowhere, ""};
  if (app.makeSetup && app.storeFiles)
    setup = PatchSetupProgram(target->targetPath, target->targetName,
                              std::string(CutDescription(saver.description)));
  SaverSavedDialog saved(SavedText(setup));
  saved.Execute();
}

}  // namespace vistrel
