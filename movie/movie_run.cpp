/*
 * Runs one movie turn from start to end. StartMovie paints the background, creates the framing
 * window, opens the movie in it, centres it by its measured size and plays it with the saver
 * window as receiver of the end notice. ReplayMovie then decides whether the movie goes round
 * again, and StopMovie takes device and window down. The static window pointer marks a turn as on,
 * while the entry, the seconds and the names of extracted files live in the program's shared
 * state.
 */
#include "movie/movie_run.h"

#include <array>
#include <memory>

#include "app/app_state.h"
#include "config/config_state.h"
#include "data/image_entry.h"
#include "engine/display_state.h"
#include "movie/movie_device.h"
#include "movie/movie_window.h"

namespace vistrel {

namespace {

constexpr win::UINT kSecondsTimer = 4;
constexpr win::UINT kSecondMs = 1000;
constexpr char kMciSection[] = "MCIAVI";
constexpr char kWinIni[] = "WIN.INI";
constexpr win::UINT kCopyBlock = 4096;
constexpr int kTempNameSize = 144;

// The movie window of the turn; none between turns.
std::unique_ptr<MovieWindow>& CurrentMovieWindow() {
  static std::unique_ptr<MovieWindow> window;
  return window;
}

// WIN.INI's movie settings, once in a run: the device is told to play in a window, and the
// zoom the user chose for it is taken.
void HandleMciIni() {
  AppStateRecord& app = AppState();
  if (app.mciIniDone) return;
  win::WritePrivateProfileString(kMciSection, "DefaultVideo", "WIndow", kWinIni);
  // Only the value 1 doubles the size; a missing key reads as 0 and gives factor 1.
  app.zoomFactor = win::GetPrivateProfileInt(kMciSection, "ZoomBy2", 0, kWinIni) == 1
                       ? std::int16_t{2}
                       : std::int16_t{1};
  app.mciIniDone = true;
}

// Copies count bytes (fewer at the end of from) in blocks.
void CopyBytes(win::HFILE from, win::HFILE to, std::int32_t count) {
  std::array<char, kCopyBlock> block;
  while (count > 0) {
    // For 10000 bytes the requests are 4096, 4096 and 1808.
    win::UINT want =
        count < static_cast<std::int32_t>(kCopyBlock) ? static_cast<win::UINT>(count) : kCopyBlock;
    win::UINT got = win::_lread(from, block.data(), want);
    if (got == 0 || got == win::kFileIoError) return;
    if (win::_lwrite(to, block.data(), got) != got) return;
    // Counts what was read, not what was asked for, so a short read only adds another round.
    count -= static_cast<std::int32_t>(got);
  }
}

}  // namespace

void StartMovie(framework::Window& saverWindow) {
  DisplayEngineState& engine = DisplayEngine();
  DisplayDevice& device = engine.device;
  CurrentEntryRecord& entry = CurrentEntry();
  AppStateRecord& app = AppState();
  win::HWND saver = saverWindow.hwnd();

  // The brush of the turn before is freed before its handle is overwritten. MovieWindow::WMPaint
  // paints with the same shared brush.
  if (device.backgroundBrush) win::DeleteObject(device.backgroundBrush);
  device.backgroundBrush =
      win::CreateSolidBrush(win::RGB(entry.backRed, entry.backGreen, entry.backBlue));
  device.windowDC = win::GetWindowDC(saver);
  win::GetClientRect(saver, &device.clientRect);
  // The movie shows on its own entry's colour, not on what the turn before left.
  win::FillRect(device.windowDC, &device.clientRect, device.backgroundBrush);
  ConfigState().screenWidth =
      static_cast<std::int16_t>(win::GetDeviceCaps(device.windowDC, win::HORZRES));
  ConfigState().screenHeight =
      static_cast<std::int16_t>(win::GetDeviceCaps(device.windowDC, win::VERTRES));
  HandleMciIni();
  // Must come before OpenMovie, which overwrites the stored id by which a device still open could
  // be closed.
  CloseMovie();

  std::unique_ptr<MovieWindow>& movieWindow = CurrentMovieWindow();
  movieWindow = std::make_unique<MovieWindow>(&saverWindow);
  movieWindow->Create();
  // A location above 0 marks a movie stored inside the running saver. Extraction changes
  // entry.path, so it has to precede the open.
  if (entry.location > 0) ExtractStoredMovie();
  // The error has already been shown. The window object stays until StopMovie, so MovieShown still
  // answers true.
  if (OpenMovie(movieWindow->hwnd(), entry.path) != 0) return;

  MovieSourceRect();
  const win::RECT& source = MovieDevice().sourceRect;
  // A 160 by 120 movie at factor 2 gives w 320 and h 240; on a 640 by 480 screen its corner then
  // lies at 160, 120.
  auto w = static_cast<std::int16_t>((source.right - source.left) * app.zoomFactor);
  auto h = static_cast<std::int16_t>((source.bottom - source.top) * app.zoomFactor);
  win::MoveWindow(movieWindow->hwnd(), ConfigState().screenWidth / 2 - w / 2,
                  ConfigState().screenHeight / 2 - h / 2, w, h, win::TRUE);
  movieWindow->Show(win::SW_SHOW);

  // Seconds are counted only for an entry with a time limit. The count restarts at 0, so that
  // ReplayMovie measures this turn alone; a single-image test repeats without looking at it.
  if (entry.secondsOnScreen > 0 && !app.singleImageTest) {
    engine.elapsedSeconds = 0;
    win::KillTimer(saver, kSecondsTimer);
    win::SetTimer(saver, kSecondsTimer, kSecondMs, nullptr);
  }
  PlayMovie(saver);
}

void ExtractStoredMovie() {
  AppStateRecord& app = AppState();
  CurrentEntryRecord& entry = CurrentEntry();
  std::string& slot = app.tempMovieFiles[static_cast<std::size_t>(app.nextEntry)];
  // A filled slot names a copy made earlier in the run, so only the path is redirected.
  if (!slot.empty()) {
    entry.path = slot;
    return;
  }
  win::OFSTRUCT info;
  win::HFILE own =
      win::OpenFile(app.programFile.c_str(), &info, win::OF_READ | win::OF_SHARE_DENY_NONE);
  if (!own) return;
  win::_llseek(own, entry.location, win::FILE_BEGIN);
  std::array<char, kTempNameSize> name{};
  // With 0 as its number, GetTempFileName picks an unused name and creates the file, which the
  // open below then truncates.
  win::GetTempFileName(0, "VS", 0, name.data());
  win::HFILE copy = win::OpenFile(name.data(), &info, win::OF_CREATE | win::OF_WRITE);
  if (!copy) {
    win::_lclose(own);
    return;
  }
  // The stored bytes run from location to StoredFileEnd(): location 50000 and end 62000 give 12000
  // bytes.
  CopyBytes(own, copy, StoredFileEnd() - entry.location);
  win::_lclose(own);
  win::_lclose(copy);
  entry.path = name.data();
  // Filled last, so that a return above leaves the slot empty and a later call tries again.
  slot = name.data();
}

// The order matters: the device is closed while its parent window still exists, and the window is
// destroyed after that. Between turns the checks skip the window, so an extra call does no more
// than a close.
void StopMovie() {
  std::unique_ptr<MovieWindow>& movieWindow = CurrentMovieWindow();
  if (movieWindow) movieWindow->Show(win::SW_HIDE);
  CloseMovie();
  if (movieWindow) movieWindow->Destroy();
  movieWindow.reset();
}

bool MovieShown() {
  return CurrentMovieWindow() != nullptr;
}

bool ReplayMovie() {
  const CurrentEntryRecord& entry = CurrentEntry();
  const AppStateRecord& app = AppState();
  // With 10 seconds allowed, a movie that ends at second 7 plays again and one that ends at second
  // 10 is over. An entry with 0 seconds plays once.
  if (!app.singleImageTest &&
      !(entry.secondsOnScreen > 0 && DisplayEngine().elapsedSeconds < entry.secondsOnScreen)) {
    return false;
  }
  // While the program is closing the answer is still true, but nothing is started.
  if (!app.closing) {
    RewindMovie();
    PlayMovie(DisplayEngine().window);
  }
  return true;
}

}  // namespace vistrel
