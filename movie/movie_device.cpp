/*
 * Sends MCI commands to one movie device whose id is kept in a record shared by the whole process.
 * OpenMovie stores that id and the other commands address it, so a successful open must come
 * before measuring, rewinding or playing. Errors go through ReportMciError, except those of a
 * close or a quiet open.
 */
#include "movie/movie_device.h"

#include <array>

#include "platform/user/dialogs.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

// Each flag marks a field of the open parameters as filled: type, element, style and parent.
constexpr win::DWORD kOpenFlags =
    win::MCI_OPEN_TYPE | win::MCI_OPEN_ELEMENT | win::MCI_ANIM_OPEN_WS | win::MCI_ANIM_OPEN_PARENT;
constexpr win::DWORD kWhereFlags = win::MCI_WAIT | win::MCI_ANIM_WHERE_SOURCE;
constexpr win::UINT kErrorTextSize = 100;
// The size taken for a movie whose device cannot tell it: the common size of the old movies.
constexpr win::RECT kAssumedSource{0, 0, 160, 120};

MovieDeviceRecord& Instance() {
  static MovieDeviceRecord record;
  return record;
}

}  // namespace

MovieDeviceRecord& MovieDevice() {
  return Instance();
}

win::MCIERROR OpenMovie(win::HWND parent, const std::string& path, OpenError error) {
  std::string element = path.substr(0, kMaxEntryLength);
  win::MCI_ANIM_OPEN_PARMS open;
  open.lpstrDeviceType = "avivideo";
  open.lpstrElementName = element.c_str();
  open.dwStyle = win::WS_CHILD | win::WS_VISIBLE;
  open.hWndParent = parent;
  win::MCIERROR result = win::mciSendCommand(0, win::MCI_OPEN, kOpenFlags, &open);
  // A failed open leaves the earlier id in place.
  if (result == 0) MovieDevice().deviceId = open.wDeviceID;
  if (error == OpenError::Shown) ReportMciError(result);
  return result;
}

void MovieSourceRect() {
  win::MCI_ANIM_RECT_PARMS where;
  win::MCIERROR result =
      win::mciSendCommand(MovieDevice().deviceId, win::MCI_WHERE, kWhereFlags, &where);
  // StartMovie sizes its window from this, so a failure still yields a usable size: 160 by 120, or
  // 320 by 240 at zoom 2.
  MovieDevice().sourceRect = result == 0 ? where.rc : kAssumedSource;
  ReportMciError(result);
}

void RewindMovie() {
  win::MCI_SEEK_PARMS seek;
  ReportMciError(
      win::mciSendCommand(MovieDevice().deviceId, win::MCI_SEEK, win::MCI_SEEK_TO_START, &seek));
}

void PlayMovie(win::HWND notify) {
  win::MCI_PLAY_PARMS play;
  play.dwCallback = static_cast<win::DWORD>(win::HandleParam(notify));
  ReportMciError(
      win::mciSendCommand(MovieDevice().deviceId, win::MCI_PLAY, win::MCI_NOTIFY, &play));
}

void CloseMovie() {
  // The result is dropped because StartMovie closes before each open, whether or not a movie is
  // open.
  win::mciSendCommand(MovieDevice().deviceId, win::MCI_CLOSE, 0, nullptr);
}

void ReportMciError(win::MCIERROR code) {
  std::array<char, kErrorTextSize> text{};
  win::mciGetErrorString(code, text.data(), kErrorTextSize);
  if (code != 0) win::MessageBox(win::HWND{}, text.data(), "", win::MB_OK);
}

}  // namespace vistrel
