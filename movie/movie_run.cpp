#include "movie/movie_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "data/file_error.h"
#include "data/image_entry.h"
#include "data/settings_store.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "movie/movie_device.h"
#include "movie/movie_window.h"
#include "state/app_state.h"
#include "state/config_state.h"

namespace vistrel {

namespace {

constexpr win::UINT kCopyBlock = 4096;
constexpr int kTempNameSize = 144;
// A playback counts as lasting at least this long, the longest tick of a picture's animation at
// its default rate: a movie without length is then replayed on the clock, not at once.
constexpr std::uint32_t kShortestPlayMs = 50;

// One movie's turn, from StartMovie to StopMovie.
struct MovieTurn {
  std::unique_ptr<MovieWindow> window;  // none between turns
  bool refused = false;                 // the device could not open the movie
  std::uint32_t playStart = 0;          // GetTickCount when it last started playing
};

MovieTurn& CurrentTurn() {
  static MovieTurn turn;
  return turn;
}

void Play(win::HWND saver) {
  CurrentTurn().playStart = win::GetTickCount();
  PlayMovie(saver);
}

// WIN.INI's movie settings, once in a run: the device is told to play in a window, and the
// zoom the user chose for it is taken.
void HandleMciIni() {
  AppStateRecord& app = AppState();
  if (app.mciIniDone) return;
  // A failed write is the settings store's to record and tell; the movie plays all the same.
  static_cast<void>(WriteProfileText(kWinIni, kMciAvi, kDefaultVideo, "WIndow"));
  app.zoomFactor =
      ReadProfileInt(kWinIni, kMciAvi, kZoomBy2, 0) == 1 ? std::int16_t{2} : std::int16_t{1};
  app.mciIniDone = true;
}

// Copies count bytes (fewer at the end of from) in blocks, from the file named fromName to the
// one named toName; the error names the file that could not be read or written.
std::expected<void, FileError> CopyBytes(win::HFILE from, const std::string& fromName,
                                         win::HFILE to, const std::string& toName,
                                         std::int64_t count) {
  std::array<char, kCopyBlock> block;
  while (count > 0) {
    auto want = static_cast<win::UINT>(std::min<std::int64_t>(count, kCopyBlock));
    errno = 0;
    win::UINT got = win::_lread(from, block.data(), want);
    if (got == 0) return {};
    if (got == win::kFileIoError) return std::unexpected(FileError{fromName, errno ? errno : EIO});
    errno = 0;
    if (win::_lwrite(to, block.data(), got) != got)
      return std::unexpected(FileError{toName, errno ? errno : EIO});
    count -= got;
  }
  return {};
}

// The bytes of the current entry's stored movie in the own file: from its location up to where
// the next stored file begins, or the end of the file. The offsets come from the saver's own
// list and are checked as wide numbers, so that a damaged list reads nothing rather than
// overflowing; none when they do not make a movie inside the file.
std::optional<std::int64_t> StoredMovieLength(win::HFILE own) {
  std::int64_t fileSize = win::_llseek(own, 0, win::FILE_END);
  std::int64_t start = CurrentEntry().location;
  std::int64_t end = std::min<std::int64_t>(StoredFileEnd(), fileSize);
  if (start <= 0 || start >= end) return std::nullopt;
  return end - start;
}

}  // namespace

void StartMovie(framework::Window& saverWindow) {
  DisplayEngineState& engine = DisplayEngine();
  DisplayDevice& device = engine.device;
  CurrentEntryRecord& entry = CurrentEntry();
  AppStateRecord& app = AppState();
  win::HWND saver = saverWindow.hwnd();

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
  CloseMovie();

  std::unique_ptr<MovieWindow>& movieWindow = CurrentTurn().window;
  movieWindow = std::make_unique<MovieWindow>(&saverWindow);
  movieWindow->Create();
  if (entry.location > 0) ExtractStoredMovie();
  std::set<std::string>& refused = app.refusedMovies;
  OpenError told = refused.contains(entry.path) ? OpenError::Quiet : OpenError::Shown;
  if (OpenMovie(movieWindow->hwnd(), entry.path, told) != 0) {
    // The entry keeps its background for its seconds on screen, then the list goes on.
    refused.insert(entry.path);
    CurrentTurn().refused = true;
    if (ListGoesOn()) StartSecondsCount();
    return;
  }

  MovieSourceRect();
  const win::RECT& source = MovieDevice().sourceRect;
  auto w = static_cast<std::int16_t>((source.right - source.left) * app.zoomFactor);
  auto h = static_cast<std::int16_t>((source.bottom - source.top) * app.zoomFactor);
  win::MoveWindow(movieWindow->hwnd(), ConfigState().screenWidth / 2 - w / 2,
                  ConfigState().screenHeight / 2 - h / 2, w, h, win::TRUE);
  movieWindow->Show(win::SW_SHOW);

  if (entry.secondsOnScreen > 0 && !app.singleImageTest) StartSecondsCount();
  Play(saver);
}

void ExtractStoredMovie() {
  AppStateRecord& app = AppState();
  CurrentEntryRecord& entry = CurrentEntry();
  std::string& slot = app.tempMovieFiles[static_cast<std::size_t>(app.nextEntry)];
  if (!slot.empty()) {
    entry.path = slot;
    return;
  }
  win::OFSTRUCT info;
  win::HFILE own =
      win::OpenFile(app.programFile.c_str(), &info, win::OF_READ | win::OF_SHARE_DENY_NONE);
  if (!own) return;
  std::optional<std::int64_t> length = StoredMovieLength(own);
  if (!length || win::_llseek(own, entry.location, win::FILE_BEGIN) < 0) {
    win::_lclose(own);
    return;
  }
  std::array<char, kTempNameSize> name{};
  win::GetTempFileName(0, "VS", 0, name.data());
  win::HFILE copy = win::OpenFile(name.data(), &info, win::OF_CREATE | win::OF_WRITE);
  if (!copy) {
    win::_lclose(own);
    return;
  }
  auto copied = CopyBytes(own, app.programFile, copy, name.data(), *length);
  win::_lclose(own);
  win::_lclose(copy);
  if (!copied) {
    // A part of the movie is no movie: the entry keeps its own path.
    win::OpenFile(name.data(), &info, win::OF_DELETE);
    return;
  }
  entry.path = name.data();
  slot = name.data();
}

void StopMovie() {
  MovieTurn& turn = CurrentTurn();
  if (turn.window) turn.window->Show(win::SW_HIDE);
  CloseMovie();
  if (turn.window) turn.window->Destroy();
  turn = MovieTurn{};
}

bool MovieShown() {
  return CurrentTurn().window != nullptr && !CurrentTurn().refused;
}

bool MovieRefused() {
  return CurrentTurn().refused;
}

void ForgetRefusedMovies() {
  AppState().refusedMovies.clear();
}

bool ReplayMovie() {
  MovieTurn& turn = CurrentTurn();
  const CurrentEntryRecord& entry = CurrentEntry();
  const AppStateRecord& app = AppState();
  // A playback that ended at once is told as ended only when its shortest length is over, so
  // that the clock, and with it the seconds counter, runs between replays.
  std::uint32_t played = win::GetTickCount() - turn.playStart;
  if (played < kShortestPlayMs) {
    turn.window->TellEndAfter(kShortestPlayMs - played);
    return true;
  }
  if (!app.singleImageTest &&
      !(entry.secondsOnScreen > 0 && DisplayEngine().elapsedSeconds < entry.secondsOnScreen)) {
    return false;
  }
  if (!app.closing) {
    RewindMovie();
    Play(DisplayEngine().window);
  }
  return true;
}

}  // namespace vistrel
