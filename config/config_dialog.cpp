/*
 * Runs the maker's main dialog on the shared AppState record: the list box shows its entries, the
 * two option boxes are painted from its flags, and the destructor writes those flags to the
 * settings. Picking a row puts its number in nextEntry and runs the modal ImageOptionsDialog,
 * which works on that entry. A test is requested by setting the mode and closing with IDOK. After
 * a single-image test the dialog is set up again, and a short timer leads back into Image Options
 * on the tested entry.
 */
#include "config/config_dialog.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/image_options_dialog.h"
#include "data/image_entry.h"
#include "data/settings_store.h"
#include "dialogs/centered_dialogs.h"
#include "maker/save_new_saver.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"
#include "state/config_state.h"

namespace vistrel {

namespace {

constexpr char kResourceName[] = "ConfigDialog";
constexpr char kClassName[] = "VistrelDialog";
constexpr char kProgramIcon[] = "A";
constexpr char kAddRow[] = "<Click here to add an image to the list>";
constexpr char kListCaption[] = "Image List - click image to modify:";
constexpr char kStoreLabel[] = "Store Images in Saver";
constexpr char kSetupLabel[] = "Make Install Program";

constexpr int kImageList = 501;
constexpr int kLogoBand = 801;
constexpr int kPanel = 802;
constexpr int kListFrame = 803;
constexpr int kRightFrames = 804;
constexpr int kExitFrame = 805;
constexpr int kStoreOption = 701;
constexpr int kSetupOption = 702;
constexpr int kTestButton = 104;
constexpr int kSaveButton = 105;

// Reopens the Image Options dialog 300 ms after the dialog comes back from a single-image test.
constexpr win::UINT kReopenTimer = 99;
constexpr win::UINT kReopenDelayMs = 300;

// Copies the entries by value, from index 1 because index 0 is no entry, so that OpenImageOptions
// can compare the list before and after its modal dialog.
std::vector<ImageEntry> ListedEntries() {
  const AppStateRecord& app = AppState();
  std::vector<ImageEntry> entries;
  for (int k = 1; k <= app.entryCount; ++k)
    entries.push_back(app.imageList[k]);
  return entries;
}

}  // namespace

ConfigDialog::ConfigDialog()
    : Dialog(nullptr, kResourceName),
      imageList_(*this, kImageList),
      panel_(*this, kPanel),
      listFrame_(*this, kListFrame),
      rightFrames_(*this, kRightFrames),
      exitFrame_(*this, kExitFrame),
      storeOption_(*this, kStoreOption),
      setupOption_(*this, kSetupOption),
      logoBand_(*this, kLogoBand) {
  // A TestImage mode left from the pass before would make OpenImageOptions close this dialog as
  // soon as the reopened Image Options dialog ends.
  AppState().mode = SaverMode::Saver;
  OnMessage(win::WM_DRAWITEM, [this](framework::Message& msg) { DrawItem(msg); });
  OnMessage(win::WM_TIMER, [this](framework::Message& msg) { Timer(msg); });
  OnCommand(kImageList, [this](framework::Message& msg) { ImageListNotified(msg); });
  OnCommand(kTestButton, [this](framework::Message&) { TestSaver(); });
  OnCommand(kSaveButton, [this](framework::Message&) { SaveNewSaver(*this); });
  OnCommand(kStoreOption,
            [this](framework::Message&) { FlipOption(AppState().storeFiles, storeOption_); });
  OnCommand(kSetupOption,
            [this](framework::Message&) { FlipOption(AppState().makeSetup, setupOption_); });
}

ConfigDialog::~ConfigDialog() {
  // A run cut off short keeps nothing, as a process that is killed.
  if (platform::RunCutOff()) return;
  const AppStateRecord& app = AppState();
  WriteSettingFlag(kMakeSetup, app.makeSetup);
  WriteSettingFlag(kStoreBitmaps, app.storeFiles);
}

std::string ConfigDialog::GetClassName() {
  return kClassName;
}

void ConfigDialog::GetWindowClass(win::WNDCLASS& wndClass) {
  Dialog::GetWindowClass(wndClass);
  wndClass.hIcon = win::LoadIcon(0, kProgramIcon);
}

void ConfigDialog::SetupWindow() {
  Dialog::SetupWindow();
  TakeScreenSize(hwnd());
  win::RECT client;
  win::GetClientRect(hwnd(), &client);
  int w = std::abs(client.right - client.left), h = std::abs(client.bottom - client.top);
  // This dialog has no caption bar: only the dialog frame goes around the client area.
  int fw = 2 * win::GetSystemMetrics(win::SM_CXDLGFRAME);
  int fh = 2 * win::GetSystemMetrics(win::SM_CYDLGFRAME);
  win::POINT origin = CenteredOrigin(w, h);
  // MoveWindow takes the outer size, so the frame on both sides is added to the client size: a
  // 600x400 client with a 3-pixel frame needs 606x406.
  win::MoveWindow(hwnd(), origin.x, origin.y, w + fw, h + fh, win::TRUE);
  framework::Application::CmdShow() = win::SW_SHOW;
  FillImageList();
  // The flag stays set here; ImageOptionsDialog clears it in its own SetupWindow, once it has been
  // reopened.
  if (AppState().singleImageTest) win::SetTimer(hwnd(), kReopenTimer, kReopenDelayMs, nullptr);
}

void ConfigDialog::FillImageList() {
  const AppStateRecord& app = AppState();
  imageList_.ClearList();
  // This row has to come first: OpenImageOptions uses the row index as the entry number, so entry
  // k must stand in row k.
  imageList_.AddString(kAddRow);
  for (int k = 1; k <= app.entryCount; ++k)
    imageList_.AddString(EntryPath(app.imageList[k]));
}

void ConfigDialog::DrawItem(framework::Message& msg) {
  const auto& item = *reinterpret_cast<const win::DRAWITEMSTRUCT*>(msg.lParam);
  const AppStateRecord& app = AppState();
  switch (item.CtlID) {
    case kLogoBand:
      logoBand_.DrawBanner(item);
      break;
    case kPanel:
      panel_.DrawPanel(item);
      break;
    case kListFrame:
      listFrame_.DrawGroupFrame(item, kListCaption);
      break;
    case kRightFrames:
      rightFrames_.DrawGroupFrame(item, "");
      break;
    case kExitFrame:
      exitFrame_.DrawGroupFrame(item, "");
      break;
    case kStoreOption:
      storeOption_.DrawCheckBox(item, kStoreLabel, app.storeFiles);
      break;
    case kSetupOption:
      setupOption_.DrawCheckBox(item, kSetupLabel, app.makeSetup);
      break;
    // For an unknown control the result is left untouched, so the message is not reported as
    // handled.
    default:
      return;
  }
  msg.result = win::TRUE;
}

void ConfigDialog::Timer(framework::Message& msg) {
  if (msg.wParam != kReopenTimer) return;
  // A window timer repeats until it is killed, and the modal dialog opened below would keep
  // dispatching its messages.
  win::KillTimer(hwnd(), kReopenTimer);
  imageList_.SetSelIndex(ConfigState().testedEntry);
  OpenImageOptions();
}

void ConfigDialog::ImageListNotified(framework::Message& msg) {
  if (win::HIWORD(msg.wParam) != win::LBN_SELCHANGE) return;
  // A row picked before the reopening timer fires stands for it; the timer would otherwise open
  // a second Image Options dialog over this one.
  win::KillTimer(hwnd(), kReopenTimer);
  OpenImageOptions();
}

void ConfigDialog::OpenImageOptions() {
  AppStateRecord& app = AppState();
  // After a single-image test the selection is not read and nextEntry stays as it is, because
  // CurrentEntry still holds the tested, unstored values.
  if (!app.singleImageTest) {
    int row = imageList_.GetSelIndex();
    // A negative index means that no row is selected.
    if (row < 0) return;
    // Row 0 gives 0, which Image Options takes as a new entry; row 3 gives entry 3.
    app.nextEntry = static_cast<std::int16_t>(row);
  }
  std::vector<ImageEntry> before = ListedEntries();
  ImageOptionsDialog options(this);
  int result = options.Execute();
  // A deletion shortens the list; one that found the list changed by another configuration
  // brings the list as it is saved.
  if (result == win::IDOK || ListedEntries() != before) FillImageList();
  // The Test button of Image Options sets this mode before it ends with IDOK; this dialog must
  // then close too, so that the test can run.
  if (app.mode == SaverMode::TestImage) CloseWindow(win::IDOK);
}

void ConfigDialog::TestSaver() {
  AppStateRecord& app = AppState();
  if (CurrentEntry().path.empty()) {
    win::MessageBox(win::GetFocus(), "Please select a new image first.", "Unable to test new saver",
                    win::MB_OK);
    return;
  }
  app.mode = SaverMode::TestSaver;
  // Replaces the row number left by the last OpenImageOptions, so that the test starts at the
  // first entry.
  app.nextEntry = 1;
  CloseWindow(win::IDOK);
}

// The control keeps no checked state of its own: invalidating it brings a WM_DRAWITEM, and
// DrawItem reads the flipped flag. The settings get the new value only in the destructor.
void ConfigDialog::FlipOption(bool& option, const OwnerDrawControl& control) {
  option = !option;
  win::InvalidateRect(control.hwnd(), nullptr, win::FALSE);
}

}  // namespace vistrel
