// The process-wide record of the program's state, shared by every subsystem.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "platform/kernel/handles.h"

namespace vistrel {

enum class SaverMode : std::int16_t {
  Saver = 0,
  Configure = 1,
  TestImage = 2,
  TestSaver = 3,
};

inline constexpr int kMaxEntries = 50;
inline constexpr std::size_t kMaxEntryLength = 255;  // the program's length-counted texts

// One picture or movie of the list: comma-separated fields (see data/image_entry.h).
using ImageEntry = std::string;

// Entries 1 to 50; entry 0 is always empty and stands for "no entry".
class ImageList {
 public:
  ImageEntry& operator[](int index) { return entries_.at(static_cast<std::size_t>(index)); }
  const ImageEntry& operator[](int index) const {
    return entries_.at(static_cast<std::size_t>(index));
  }

 private:
  std::array<ImageEntry, kMaxEntries + 1> entries_{};
};

struct AppStateRecord {
  SaverMode mode = SaverMode::Configure;
  bool generatedSaver = false;
  bool builtInPicture = false;
  bool singleImageTest = false;
  ImageList imageList;
  std::int16_t entryCount = 0;
  std::int16_t nextEntry = 0;
  std::int32_t listOffset = 0;
  std::string saverDescription;
  std::string settingsSection;
  std::string passwordCode;
  std::string storedPasswordCode;
  bool passwordSet = false;
  bool makeSetup = false;
  bool storeFiles = false;
  std::string windowsDirectory;  // always ends in the directory separator
  std::string programFile;
  std::string programDirectory;  // programFile up to and including its last separator
  bool closing = false;
  bool promptActive = false;
  bool closeAllowed = false;
  win::HWND promptWindow;
  std::array<std::string, kMaxEntries + 1> tempMovieFiles{};
  bool settingsWriteFailed = false;  // told once per run; the program then ends with 1
  std::int16_t zoomFactor = 1;       // 2 when WIN.INI [MCIAVI] ZoomBy2 is 1
  bool mciIniDone = false;           // WIN.INI's movie settings were handled in this run
  // The movies of this saver run that could not be opened; each has had its message box.
  std::set<std::string> refusedMovies;
  // The saver draws into a window a screen-saver host gave (hack mode): input and locking are the
  // host's, the run ends only when the host ends it, and copies run side by side.
  bool givenWindow = false;
};

// The one AppState of the process.
AppStateRecord& AppState();
// Back to the start values; for tests.
void ResetAppState();

}  // namespace vistrel
