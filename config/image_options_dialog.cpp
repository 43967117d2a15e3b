#include "config/image_options_dialog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "data/image_entry.h"
#include "data/settings_store.h"
#include "engine/picture_loading.h"
#include "engine/random.h"
#include "photo/photo_import.h"
#include "platform/commdlg/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"
#include "state/config_state.h"

namespace vistrel {

namespace {

constexpr char kResourceName[] = "ImageSettings";
constexpr char kConfirmDelete[] = "ConfirmDelete";
constexpr char kFileDialogTitle[] = "Select a .BMP (image) or .AVI (movie) file...";
constexpr char kPicturePattern[] = "*.bmp";
constexpr char kNoneSelected[] = "<None Selected>";
// Shown when another configuration changed or removed the entry since this one read the list.
constexpr char kChangedElsewhere[] =
    "This image was changed or removed by another configuration in the meantime, so it was not "
    "deleted. The list now shows the images as they are saved.";
constexpr char kDeleteCaption[] = "Confirm Deletion";
constexpr char kOfferCaption[] = "Make a Fitting Copy";
constexpr char kOfferQuestion[] = "Make a copy that fits?";
// Where fitting copies of chosen pictures go, inside the user's data folder.
constexpr char kPicturesFolder[] = "/vistrel/pictures";

constexpr int kPanel = 802;
constexpr int kCurrentImageFrame = 803;
constexpr int kChangeColor = 102;
constexpr int kChangeImage = 103;
constexpr int kSecondsEdit = 201;
constexpr int kDelayEdit = 202;
constexpr int kDelete = 401;
constexpr int kTest = 402;

// Opens the file dialog of a new entry 300 ms after the dialog is shown.
constexpr win::UINT kNewEntryTimer = 1;
constexpr win::UINT kNewEntryDelayMs = 300;

constexpr win::COLORREF kSurfaceGrey = win::RGB(192, 192, 192);
constexpr int kCustomColors = 16;
constexpr int kCustomColorLimit = 32000;

struct Frame {
  int id;
  const char* caption;
};
constexpr Frame kFrames[] = {
    {kCurrentImageFrame, "Current Image:"},
    {804, "Select Image and Background Color:"},
    {805, "Effects:"},
    {806, ""},
    {807, "Seconds on screen:"},
    {808, "Milliseconds delay:"},
};

struct Option {
  int id;
  const char* label;
  bool CurrentEntryRecord::*flag;
};
constexpr Option kEffects[] = {
    {701, "Flip", &CurrentEntryRecord::flip},     {702, "Twirl", &CurrentEntryRecord::twirl},
    {703, "Invert", &CurrentEntryRecord::invert}, {707, "Fade Out", &CurrentEntryRecord::fadeOut},
    {708, "Wipe Out", &CurrentEntryRecord::wipe}, {709, "Drop Out", &CurrentEntryRecord::dropOut},
};
// Exactly one movement is meant to be set; clicking one selects it alone.
constexpr Option kMovements[] = {
    {704, "Floating", &CurrentEntryRecord::floating},
    {705, "Centered", &CurrentEntryRecord::centered},
    {706, "Left-Right", &CurrentEntryRecord::leftRight},
};

const Option* FindOption(int id) {
  for (std::span<const Option> table :
       {std::span<const Option>(kEffects), std::span<const Option>(kMovements)}) {
    for (const Option& o : table) {
      if (o.id == id) return &o;
    }
  }
  return nullptr;
}

const Frame* FindFrame(int id) {
  for (const Frame& f : kFrames) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// The file dialog's first name: the folder last used, else the program's own; a folder too long
// to fit the buffer together with the pattern gives way to the next choice, and the pattern alone
// starts in the dialog's current folder.
std::string StartPattern() {
  std::string folder = ReadSettingText(kFileOpen);
  for (const std::string& start : {folder, AppState().programDirectory}) {
    std::string pattern = start + kPicturePattern;
    if (!start.empty() && pattern.size() < kTextBufferSize) return pattern;
  }
  return kPicturePattern;
}

// Makes a BMP copy of the picture at path that the saver shows, in the pictures folder under a
// name of its own; returns the copy's path.
std::expected<std::string, std::string> MakeFittingCopy(const std::string& path) {
  auto bytes = photo::ReadWholeFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto bmp = photo::ConvertToBmp(*bytes, photo::Colors::TrueColor);
  if (!bmp) return std::unexpected(bmp.error());
  std::string data(win::GetUserDataDirectory(nullptr, 0), '\0');
  data.resize(win::GetUserDataDirectory(data.data(), static_cast<win::UINT>(data.size())));
  return photo::WriteBmpUnderFreeName(data + kPicturesFolder,
                                      std::filesystem::path(path).stem().string(), *bmp);
}

}  // namespace

ImageOptionsDialog::ImageOptionsDialog(framework::Window* parent)
    : CenteredDialog(parent, kResourceName) {
  controls_.try_emplace(kPanel, *this, kPanel);
  for (const Frame& f : kFrames)
    controls_.try_emplace(f.id, *this, f.id);
  for (const Option& o : kEffects) {
    controls_.try_emplace(o.id, *this, o.id);
    OnCommand(o.id, [this, id = o.id](framework::Message&) { FlipEffect(id); });
  }
  for (const Option& o : kMovements) {
    controls_.try_emplace(o.id, *this, o.id);
    OnCommand(o.id, [this, id = o.id](framework::Message&) { ClickMovement(id); });
  }
  OnMessage(win::WM_DRAWITEM, [this](framework::Message& msg) { DrawItem(msg); });
  OnMessage(win::WM_TIMER, [this](framework::Message& msg) { Timer(msg); });
  OnCommand(kChangeImage, [this](framework::Message&) { ChangeImage(); });
  OnCommand(kChangeColor, [this](framework::Message&) { ChangeColor(); });
  OnCommand(kDelete, [this](framework::Message&) { Delete(); });
  OnCommand(kTest, [this](framework::Message& msg) { Test(msg); });
}

void ImageOptionsDialog::SetupWindow() {
  cancelled = false;
  CenteredDialog::SetupWindow();
  AppStateRecord& app = AppState();
  CurrentEntryRecord& entry = CurrentEntry();
  if (app.singleImageTest) {
    // Back after a single-image test: CurrentEntry holds the tested, unstored values.
    app.singleImageTest = false;
  } else {
    std::int16_t editing = app.nextEntry;
    SelectNextEntry();
    app.nextEntry = editing;
    if (editing == 0) {
      entry.floating = true;
      entry.centered = false;
      entry.leftRight = false;
      entry.secondsOnScreen = 10;
      entry.delayMs = 10;
    }
  }
  if (app.nextEntry == 0) win::SetTimer(hwnd(), kNewEntryTimer, kNewEntryDelayMs, nullptr);
  win::SetDlgItemText(hwnd(), kSecondsEdit, std::to_string(entry.secondsOnScreen).c_str());
  win::SetDlgItemText(hwnd(), kDelayEdit,
                      std::to_string(static_cast<std::uint16_t>(entry.delayMs)).c_str());
}

void ImageOptionsDialog::DrawItem(framework::Message& msg) {
  const auto& item = *reinterpret_cast<const win::DRAWITEMSTRUCT*>(msg.lParam);
  int id = static_cast<int>(item.CtlID);
  auto control = controls_.find(id);
  if (control == controls_.end()) return;
  OwnerDrawControl& drawer = control->second;
  const CurrentEntryRecord& entry = CurrentEntry();
  if (const Frame* frame = FindFrame(id)) {
    drawer.DrawGroupFrame(item, frame->caption);
    if (id == kCurrentImageFrame) {
      std::string shown = AppState().nextEntry == 0 ? kNoneSelected : entry.path;
      win::SetBkColor(item.hDC, kSurfaceGrey);
      win::TextOut(item.hDC, 5, 20, shown.c_str(), static_cast<int>(shown.size()));
    }
  } else if (const Option* option = FindOption(id); option && !IsMoviePath()) {
    drawer.DrawCheckBox(item, option->label, entry.*(option->flag));
  } else {
    // The background panel, and a movie's options, which have no meaning for it.
    drawer.DrawPanel(item);
  }
  msg.result = win::TRUE;
}

void ImageOptionsDialog::Timer(framework::Message& msg) {
  if (msg.wParam != kNewEntryTimer) return;
  win::KillTimer(hwnd(), kNewEntryTimer);
  AppStateRecord& app = AppState();
  // A full list cannot take another entry: the dialog stays on the add row.
  if (app.entryCount >= kMaxEntries) return;
  app.nextEntry = static_cast<std::int16_t>(app.entryCount + 1);
  ChangeImage();
  if (!cancelled) ChangeColor();
  if (IsMoviePath()) win::InvalidateRect(hwnd(), nullptr, win::FALSE);
}

void ImageOptionsDialog::ChangeImage() {
  AppStateRecord& app = AppState();
  FileNameBuffer buffer{};
  std::string start = StartPattern();
  std::copy(start.begin(), start.end(), buffer.begin());
  ConfigState().fileDialogCaption = kFileDialogTitle;
  CenteredFileDialog dialog(this, CenteredFileDialog::Kind::Open, buffer);
  if (dialog.Execute() == win::IDOK) {
    CurrentEntry().path = buffer.data();
    WriteSettingFolder(kFileOpen, CurrentEntry().path);
    OfferFittingCopy();
    win::InvalidateRect(hwnd(), nullptr, win::TRUE);
  } else if (app.nextEntry > app.entryCount) {
    // A new entry without a file: nothing is added.
    cancelled = true;
    CloseWindow(win::IDCANCEL);
  }
}

void ImageOptionsDialog::OfferFittingCopy() {
  std::string& path = CurrentEntry().path;
  if (IsMoviePath(path)) return;
  PictureVerdict verdict = JudgePictureFile(path);
  if (verdict == PictureVerdict::Shows || verdict == PictureVerdict::CannotOpen) return;
  photo::FileKind kind = photo::KindOfFile(path);
  if (kind == photo::FileKind::Unknown) return;
  std::string text = std::filesystem::path(path).filename().string() + " is " +
                     std::string(photo::KindName(kind)) + ". " +
                     std::string(VerdictReason(verdict)) + "\r\r" + kOfferQuestion;
  if (win::MessageBox(hwnd(), text.c_str(), kOfferCaption, win::MB_YESNO | win::MB_ICONQUESTION) !=
      win::IDYES) {
    return;
  }
  auto copy = MakeFittingCopy(path);
  if (!copy) {
    std::string failure = "No copy was made: " + copy.error() + ".";
    win::MessageBox(hwnd(), failure.c_str(), kOfferCaption, win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  path = *copy;
}

void ImageOptionsDialog::ChangeColor() {
  CurrentEntryRecord& entry = CurrentEntry();
  std::array<win::COLORREF, kCustomColors> custom;
  for (win::COLORREF& c : custom)
    c = static_cast<win::COLORREF>(Random(kCustomColorLimit));
  win::CHOOSECOLOR choose;
  choose.hwndOwner = hwnd();
  choose.rgbResult = win::RGB(entry.backRed, entry.backGreen, entry.backBlue);
  choose.lpCustColors = custom.data();
  choose.Flags = win::CC_RGBINIT;
  if (!win::ChooseColor(&choose)) return;
  entry.backRed = win::GetRValue(choose.rgbResult);
  entry.backGreen = win::GetGValue(choose.rgbResult);
  entry.backBlue = win::GetBValue(choose.rgbResult);
}

void ImageOptionsDialog::FlipEffect(int id) {
  bool& flag = CurrentEntry().*(FindOption(id)->flag);
  flag = !flag;
  RedrawControl(id);
}

void ImageOptionsDialog::ClickMovement(int id) {
  CurrentEntryRecord& entry = CurrentEntry();
  bool& clicked = entry.*(FindOption(id)->flag);
  auto othersSet = [&] {
    return std::ranges::count_if(kMovements,
                                 [&](const Option& o) { return o.id != id && entry.*(o.flag); });
  };
  // The only movement set stays set.
  if (clicked && othersSet() == 0) return;
  clicked = !clicked;
  if (clicked) {
    for (const Option& other : kMovements) {
      if (other.id != id && entry.*(other.flag)) ClickMovement(other.id);
    }
  }
  RedrawControl(id);
}

void ImageOptionsDialog::Ok(framework::Message& msg) {
  // The framework's modal OK: the dialog ends with IDOK once this handler returns.
  CenteredDialog::Ok(msg);
  CurrentEntryRecord& entry = CurrentEntry();
  auto number = [this](int id) -> std::optional<std::int16_t> {
    std::array<char, kTextBufferSize> text{};
    win::GetDlgItemText(hwnd(), id, text.data(), static_cast<int>(text.size()));
    std::optional<std::int32_t> value = EntryNumber(text.data());
    if (!value) return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value));
  };
  // No range check: what is typed is stored, but a picture's seconds are never 0.
  if (auto seconds = number(kSecondsEdit); seconds && (*seconds != 0 || IsMoviePath())) {
    entry.secondsOnScreen = *seconds;
  }
  if (auto delay = number(kDelayEdit)) entry.delayMs = *delay;
  // StoreEntry stores nothing during a single-image test, nor for the add row of a full list.
  StoreEntry(ComposeEntry());
}

void ImageOptionsDialog::Delete() {
  AppStateRecord& app = AppState();
  if (app.nextEntry == 0 || app.nextEntry > app.entryCount) return;
  // Owned by this dialog, which stays disabled meanwhile, so that a second Delete cannot remove
  // another entry behind the question.
  CenteredDialog confirm(this, kConfirmDelete);
  if (confirm.Execute() != win::IDOK) return;
  if (DeleteEntry(app.nextEntry) == DeleteOutcome::ChangedElsewhere) {
    win::MessageBox(hwnd(), kChangedElsewhere, kDeleteCaption,
                    win::MB_OK | win::MB_ICONEXCLAMATION);
  }
  CloseWindow(win::IDCANCEL);
}

void ImageOptionsDialog::Test(framework::Message& msg) {
  AppStateRecord& app = AppState();
  app.singleImageTest = true;
  ConfigState().testedEntry = app.nextEntry;
  app.mode = SaverMode::TestImage;
  // The test run does not decode the entry, so the flag must match the path being tested.
  CurrentEntry().isMovie = IsMoviePath();
  Ok(msg);
}

void ImageOptionsDialog::RedrawControl(int id) const {
  win::InvalidateRect(controls_.at(id).hwnd(), nullptr, win::FALSE);
}

}  // namespace vistrel
