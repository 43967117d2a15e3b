// The settings store: every profile key the program reads or writes, typed access to them with
// the program's buffer sizes, and the image list kept in the saver's section of CONTROL.INI.
#pragma once

#include <expected>
#include <string>

#include "data/file_error.h"

namespace vistrel {

inline constexpr char kControlIni[] = "CONTROL.INI";
inline constexpr char kWinIni[] = "WIN.INI";

// The saver's own section of CONTROL.INI is this prefix followed by its description.
inline constexpr char kSettingsSectionPrefix[] = "Screen Saver.";
inline constexpr char kImageKeyPrefix[] = "image";  // followed by 1 to 50
inline constexpr char kNotFound[] = "Not Found";    // default of an image key: the list ends
inline constexpr char kPWProtected[] = "PWProtected";
inline constexpr char kMakeSetup[] = "MakeSetup";
inline constexpr char kStoreBitmaps[] = "StoreBitmaps";
inline constexpr char kSaverDesc[] = "SaverDesc";
inline constexpr char kFileSave[] = "FileSave";
inline constexpr char kFileOpen[] = "FileOpen";

// The password all screen savers share. The section is read as "ScreenSaver" and written as
// "Screensaver"; section names match without regard to case, so both name one section.
inline constexpr char kScreenSaverReadSection[] = "ScreenSaver";
inline constexpr char kScreenSaverWriteSection[] = "Screensaver";
inline constexpr char kPassword[] = "Password";

// The movie driver's section of WIN.INI.
inline constexpr char kMciAvi[] = "MCIAVI";
inline constexpr char kDefaultVideo[] = "DefaultVideo";
inline constexpr char kZoomBy2[] = "ZoomBy2";

// Texts read from the profile files arrive through buffers of these sizes, so at most one
// character less arrives; a longer value is cut.
inline constexpr int kTextBufferSize = 144;
inline constexpr int kPasswordBufferSize = 41;

// ---- Any profile file and section ------------------------------------------------------------

std::string ReadProfileText(const char* file, const std::string& section, const std::string& key,
                            const std::string& defaultValue, int bufferSize = kTextBufferSize);
// The leading decimal digits of the value (0 when there are none); the default when missing.
int ReadProfileInt(const char* file, const std::string& section, const std::string& key,
                   int defaultValue);
// Each write says what failed when the file could not be written: the file, in the Windows
// directory, and the errno. The store records the first failed write of a run
// (AppState().settingsWriteFailed: the program then ends with exit code 1) and hands it to the
// teller the program gave, which tells the user; later failures are only returned.
using SettingsWrite = std::expected<void, FileError>;
using SettingsFailureTeller = void (*)(const FileError& failure);
// The teller of the first failed write; none (nothing is told) until the program gives one.
void TellSettingsFailuresThrough(SettingsFailureTeller teller);

SettingsWrite WriteProfileText(const char* file, const std::string& section, const std::string& key,
                               const std::string& value);
bool FlushProfile(const char* file);

// ---- The saver's section of CONTROL.INI (AppState().settingsSection) ---------------------------

std::string ReadSettingText(const std::string& key, const std::string& defaultValue = {});
int ReadSettingInt(const std::string& key, int defaultValue);
// True/false keys are written as "1" and "0" and read as integers, anything but 0 being true.
bool ReadSettingFlag(const std::string& key, bool defaultValue);
SettingsWrite WriteSettingText(const std::string& key, const std::string& value);
SettingsWrite WriteSettingFlag(const std::string& key, bool value);
// Writes the folder of path (up to and including its last separator) under a folder key
// ("FileSave", "FileOpen"); true when it was written. A path without a separator writes
// nothing; a failed write is recorded and told as every other.
bool WriteSettingFolder(const std::string& key, const std::string& path);

// "image" followed by index in decimal.
std::string ImageKey(int index);

// ---- The shared password ---------------------------------------------------------------------

// The password code as CONTROL.INI holds it, at most 40 characters; empty when there is none.
std::string ReadPasswordCode();
// Writes the code and flushes the profile at once. Its failure is recorded but not handed to the
// teller: the change-password dialog tells it itself, every time.
SettingsWrite WritePasswordCode(const std::string& code);

// ---- The image list --------------------------------------------------------------------------

// Fills the image list from keys image1, image2, ... of the saver's section, up to the first
// missing key; does nothing when a list is already there (entryCount above 0).
void LoadListFromSettings();
enum class DeleteOutcome {
  Deleted,
  NotInList,         // k is not an entry of the list: nothing changes
  ChangedElsewhere,  // the entry changed in CONTROL.INI since it was read: nothing is deleted
};
// Removes entry k (1 to entryCount) from the list and renumbers the keys so that the section
// keeps no gap: image1 to image(n - 1) are rewritten and image(n) is deleted, in one write. When
// the list in CONTROL.INI is no longer the one this program read (another configuration changed
// it), entry k is deleted from the list the file holds, found at its place or as the only entry
// with its text, and the program takes that list; when it is not there, nothing is deleted and
// the program takes the file's list as it is.
DeleteOutcome DeleteEntry(int k);

}  // namespace vistrel
