/*
 * Carries a run from the command line to its exit code. ProgramStart clears the shared AppState
 * record, fills in paths and mode, has ReadStartupData add the stored data and settings, and then
 * enters RunLoop. Each pass of the loop makes a new VistrelApplication, whose InitMainWindow picks
 * a dialog or the saver window from the mode. The mode in AppState links the passes: its value
 * after a pass decides whether another follows.
 */
#include "app/program.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/config_dialog.h"
#include "config/setup_dialog.h"
#include "data/image_entry.h"
#include "data/saver_file_layout.h"
#include "data/settings_store.h"
#include "platform/framework/framework.h"
#include "platform/host/host.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/user/dialogs.h"
#include "platform/user/user.h"
#include "saver/saver_window.h"

namespace vistrel {

namespace {

constexpr char kApplicationName[] = "Vistrel";
constexpr char kSeparator = '/';

class VistrelApplication : public framework::Application {
 public:
  VistrelApplication() : framework::Application(kApplicationName) {}

  // The main-window choice.
  std::unique_ptr<framework::Window> InitMainWindow() override {
    // A reference, so that the assignment further down changes the shared mode that RunLoop reads
    // after the pass.
    SaverMode& mode = AppState().mode;
    if (mode == SaverMode::Configure) {
      // A generated saver gets the setup dialog; the program that makes savers gets the full
      // configuration.
      if (AppState().generatedSaver) return std::make_unique<SetupDialog>();
      return std::make_unique<ConfigDialog>();
    }
    // Another copy of this saver running ends the run at once, showing nothing; a screen-saver
    // host starts one copy per monitor, each in a window of its own.
    if (!AppState().givenWindow && platform::AnotherInstanceRunning()) {
      platform::EndRun(0);
      return nullptr;
    }
    auto window = std::make_unique<SaverWindow>();
    // A test lasts one pass, and the next one shows the configuration again. The change comes
    // after the SaverWindow is constructed, so its constructor still sees the test mode.
    if (mode == SaverMode::TestSaver || mode == SaverMode::TestImage) mode = SaverMode::Configure;
    return window;
  }
};

std::string ProgramFile() {
  // The buffer starts zeroed, so it reads as an empty string if nothing is written to it.
  std::vector<char> buffer(4096);
  win::GetModuleFileName(0, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

constexpr char kWriteFailedCaption[] = "Settings Not Saved";

// The first settings write of a run that fails is told, in a message box and on standard error,
// naming the file and the reason.
void TellSettingsFailure(const FileError& failure) {
  std::string text = "The settings could not be saved in " + failure.file + ": " + Reason(failure) +
                     ". Changes made now are kept only until the program ends.";
  // Standard error comes first, because the message box holds the program until it is answered.
  std::fprintf(stderr, "vistrel: %s\n", text.c_str());
  win::MessageBox(win::GetActiveWindow(), text.c_str(), kWriteFailedCaption,
                  win::MB_OK | win::MB_ICONEXCLAMATION);
}

// Saver mode is not among these, so a plain saver run ends after one pass.
bool AnotherPassWanted(SaverMode mode) {
  return mode == SaverMode::Configure || mode == SaverMode::TestImage ||
         mode == SaverMode::TestSaver;
}

}  // namespace

std::string WindowsDirectory() {
  // Linux paths may be longer than the 100 bytes a Windows directory once needed.
  std::vector<char> buffer(260);
  win::UINT needed = win::GetWindowsDirectory(buffer.data(), static_cast<win::UINT>(buffer.size()));
  // A result that does not fit the buffer is taken as the length needed: for 300 the buffer grows
  // to 301 and the call is repeated.
  if (needed >= buffer.size()) {
    buffer.resize(needed + 1);
    win::GetWindowsDirectory(buffer.data(), static_cast<win::UINT>(buffer.size()));
  }
  std::string directory = buffer.data();
  // Callers can append a file name directly. An empty result becomes "/".
  if (directory.empty() || directory.back() != kSeparator) directory += kSeparator;
  return directory;
}

SaverMode ModeFromCommandLine(std::optional<std::string_view> firstParameter) {
  if (!firstParameter) return SaverMode::Configure;
  std::string upper(*firstParameter);
  // Only ASCII letters are raised, so the result does not depend on the locale.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The match may stand anywhere in the parameter: "/c:123" configures, while "/s" and an empty
  // string run the saver.
  bool configure = upper.find("/C") != std::string::npos || upper.find("-C") != std::string::npos;
  return configure ? SaverMode::Configure : SaverMode::Saver;
}

std::expected<std::optional<platform::GivenWindowRequest>, std::string> GivenWindowFromCommandLine(
    std::span<const std::string_view> parameters) {
  using Request = platform::GivenWindowRequest;
  auto isRoot = [](std::string_view p) { return p == "-root" || p == "--root"; };
  auto isId = [](std::string_view p) { return p == "-window-id" || p == "--window-id"; };
  auto isHostOption = [&](std::string_view p) {
    return isRoot(p) || isId(p) || platform::IgnoredHostOptionValues(p);
  };
  if (parameters.empty()) return Request{};
  // The first parameter settles how the whole line is read: "/s -root" returns nothing here, and
  // its "-root" is not looked at.
  if (!isHostOption(parameters[0])) return std::nullopt;
  Request request;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    std::string_view p = parameters[i];
    if (isRoot(p)) {
      // An id already given stays: "-window-id 5 -root" still asks for window 5.
      if (request.kind != Request::Kind::Id) request.kind = Request::Kind::Root;
    } else if (isId(p)) {
      // Checked before the index moves on, since the next line reads the parameter after this one.
      if (i + 1 == parameters.size()) return std::unexpected(std::string(p) + " needs a window id");
      auto id = platform::ParseWindowId(parameters[++i]);
      if (!id) return std::unexpected(std::string(p) + ": " + id.error());
      request = {Request::Kind::Id, *id};
    } else if (auto values = platform::IgnoredHostOptionValues(p)) {
      // For "-delay 5" at index 0, 0 + 1 is below the size 2, and the skip leaves the loop to go
      // on at 2. A lone "-delay" gives 1 >= 1, the error. An option without values has a count of
      // 0 and passes.
      if (i + static_cast<std::size_t>(*values) >= parameters.size())
        return std::unexpected(std::string(p) + " needs a value");
      i += static_cast<std::size_t>(*values);
    } else {
      return std::unexpected("unknown option \"" + std::string(p) +
                             "\" (beside -root and -window-id ID, only the options xscreensaver "
                             "passes to every hack; see --help)");
    }
  }
  return request;
}

std::expected<void, OwnFileError> ReadStartupData() {
  AppStateRecord& app = AppState();
  // Comes first, because the steps below branch on generatedSaver.
  if (auto read = ReadHeaderRecords(); !read) return read;
  if (app.generatedSaver) {
    if (auto read = ReadStoredList(); !read) return read;
  }
  app.passwordCode = ReadPasswordCode();
  // passwordSet and storedPasswordCode are taken while the code is still whole. The clearing
  // further down empties passwordCode alone, so a stored password stays known when protection is
  // off.
  app.passwordSet = !app.passwordCode.empty();
  app.storedPasswordCode = app.passwordCode;
  if (auto read = ReadDescription(); !read) return read;
  // The section name ends in the description, so the description must be read before this and the
  // settings after it.
  app.settingsSection = std::string(kSettingsSectionPrefix) + app.saverDescription;
  // The list is not loaded when the saver maker itself runs as a plain saver.
  if (app.generatedSaver || app.mode == SaverMode::Configure) LoadListFromSettings();
  if (ReadSettingInt(kPWProtected, 0) == 0) app.passwordCode.clear();
  if (!app.generatedSaver) {
    app.makeSetup = ReadSettingInt(kMakeSetup, 0) != 0;
    // Stored files default to on, while makeSetup above defaults to off.
    app.storeFiles = ReadSettingInt(kStoreBitmaps, 1) != 0;
  }
  return {};
}

void RunLoop() {
  AppStateRecord& app = AppState();
  do {
    app.closing = false;
    // With an empty list or in a single-image test the current entry stays as it is. The choice
    // must come before the next line, which looks at that entry's path.
    if (app.entryCount > 0 && !app.singleImageTest) SelectNextEntry();
    app.builtInPicture = CurrentEntry().path.empty();
    VistrelApplication application;
    application.Run();
    // A run that was ended (a termination signal, the end of a scripted run) is not run again.
  } while (AnotherPassWanted(app.mode) && !platform::RunEndCode());
}

int ProgramStart(std::optional<std::string_view> firstParameter) {
  framework::Application::CmdShow() = win::SW_HIDE;
  // Both resets come before the first write to the records; later they would wipe the paths and
  // mode set below.
  ResetAppState();
  ResetCurrentEntry();
  // Registered before any settings are read or any window opens, so that the first failed write
  // already finds it.
  TellSettingsFailuresThrough(&TellSettingsFailure);
  AppStateRecord& app = AppState();
  app.windowsDirectory = WindowsDirectory();
  app.programFile = ProgramFile();
  std::size_t slash = app.programFile.rfind(kSeparator);
  // Keeps the slash: "/opt/v/vistrel" gives "/opt/v/". A name without one gives an empty
  // directory.
  app.programDirectory = slash == std::string::npos ? "" : app.programFile.substr(0, slash + 1);
  app.mode = ModeFromCommandLine(firstParameter);
  // In a window a screen-saver host gave, the saver runs, whatever the parameters.
  app.givenWindow = platform::HaveBackend() && platform::ActiveBackend().DrawsIntoGivenWindow();
  if (app.givenWindow) app.mode = SaverMode::Saver;
  if (auto read = ReadStartupData(); !read)
    return platform::ReportRunTimeError(read.error().code, read.error().what);
  RunLoop();
  // An end code other than 0 wins over the settings result; an end code of 0 still goes on to that
  // check.
  if (auto ended = platform::RunEndCode(); ended && *ended != 0) return *ended;
  // A settings write that failed was told; the run still says that not everything was saved.
  return app.settingsWriteFailed ? 1 : 0;
}

}  // namespace vistrel
