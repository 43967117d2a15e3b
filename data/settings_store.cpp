#include "data/settings_store.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "platform/kernel/kernel.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr char kDirectorySeparator = '/';

const std::string& SaverSection() {
  return AppState().settingsSection;
}

// An entry as a read of its key gives it back: cut to the buffer.
ImageEntry AsRead(const ImageEntry& entry) {
  return entry.substr(0, kTextBufferSize - 1);
}

// The entries under image1, image2, ... up to the first missing key.
std::vector<ImageEntry> ListInSettings() {
  std::vector<ImageEntry> list;
  for (int i = 1; i <= kMaxEntries; ++i) {
    std::string value = ReadSettingText(ImageKey(i), kNotFound);
    if (value == kNotFound) break;
    list.push_back(std::move(value));
  }
  return list;
}

// Makes the list the image list of the program.
void TakeList(std::vector<ImageEntry> list) {
  AppStateRecord& app = AppState();
  for (int i = 1; i <= kMaxEntries; ++i)
    app.imageList[i] = static_cast<std::size_t>(i) <= list.size() ? std::move(list[i - 1]) : "";
  app.entryCount = static_cast<std::int16_t>(list.size());
}

// Set once by the program; the store itself tells nothing.
SettingsFailureTeller failureTeller = nullptr;

enum class Telling { FirstFailure, Never };

// Every settings write of the program ends here: the result of writing file, with the first
// failure of the run recorded and, as telling says, handed to the teller. The run goes on with
// what it holds in memory.
SettingsWrite RecordFailure(const char* file, int error, Telling telling) {
  if (error == 0) return {};
  AppStateRecord& app = AppState();
  FileError failure{app.windowsDirectory + file, error};
  bool first = !app.settingsWriteFailed;
  app.settingsWriteFailed = true;
  if (first && telling == Telling::FirstFailure && failureTeller) failureTeller(failure);
  return std::unexpected(std::move(failure));
}

SettingsWrite WriteProfileKeys(const char* file, const std::string& section,
                               std::span<const win::PROFILEKEY> keys,
                               Telling telling = Telling::FirstFailure) {
  return RecordFailure(file, win::WritePrivateProfileKeys(section.c_str(), keys, file), telling);
}

// Several keys of the saver's section in one write: all of them or none.
SettingsWrite WriteSettingKeys(std::span<const win::PROFILEKEY> keys) {
  return WriteProfileKeys(kControlIni, SaverSection(), keys);
}

}  // namespace

void TellSettingsFailuresThrough(SettingsFailureTeller teller) {
  failureTeller = teller;
}

std::string ReadProfileText(const char* file, const std::string& section, const std::string& key,
                            const std::string& defaultValue, int bufferSize) {
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
  win::DWORD length = win::GetPrivateProfileString(
      section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(), bufferSize, file);
  return std::string(buffer.data(), length);
}

int ReadProfileInt(const char* file, const std::string& section, const std::string& key,
                   int defaultValue) {
  return static_cast<int>(
      win::GetPrivateProfileInt(section.c_str(), key.c_str(), defaultValue, file));
}

SettingsWrite WriteProfileText(const char* file, const std::string& section, const std::string& key,
                               const std::string& value) {
  win::PROFILEKEY change{key.c_str(), value.c_str()};
  return WriteProfileKeys(file, section, {&change, 1});
}

bool FlushProfile(const char* file) {
  return win::WritePrivateProfileString(nullptr, nullptr, nullptr, file) != 0;
}

std::string ReadSettingText(const std::string& key, const std::string& defaultValue) {
  return ReadProfileText(kControlIni, SaverSection(), key, defaultValue);
}

int ReadSettingInt(const std::string& key, int defaultValue) {
  return ReadProfileInt(kControlIni, SaverSection(), key, defaultValue);
}

bool ReadSettingFlag(const std::string& key, bool defaultValue) {
  return ReadSettingInt(key, defaultValue ? 1 : 0) != 0;
}

SettingsWrite WriteSettingText(const std::string& key, const std::string& value) {
  return WriteProfileText(kControlIni, SaverSection(), key, value);
}

SettingsWrite WriteSettingFlag(const std::string& key, bool value) {
  return WriteSettingText(key, value ? "1" : "0");
}

bool WriteSettingFolder(const std::string& key, const std::string& path) {
  std::size_t separator = path.rfind(kDirectorySeparator);
  if (separator == std::string::npos) return false;
  return WriteSettingText(key, path.substr(0, separator + 1)).has_value();
}

std::string ImageKey(int index) {
  return kImageKeyPrefix + std::to_string(index);
}

std::string ReadPasswordCode() {
  return ReadProfileText(kControlIni, kScreenSaverReadSection, kPassword, "", kPasswordBufferSize);
}

SettingsWrite WritePasswordCode(const std::string& code) {
  // The old password stays in force; the run still ends as one whose settings were not all
  // saved.
  win::PROFILEKEY change{kPassword, code.c_str()};
  SettingsWrite written =
      WriteProfileKeys(kControlIni, kScreenSaverWriteSection, {&change, 1}, Telling::Never);
  FlushProfile(kControlIni);
  return written;
}

void LoadListFromSettings() {
  AppStateRecord& app = AppState();
  if (app.entryCount > 0) return;
  app.nextEntry = 1;
  TakeList(ListInSettings());
}

DeleteOutcome DeleteEntry(int k) {
  AppStateRecord& app = AppState();
  int n = app.entryCount;
  if (k < 1 || k > n) return DeleteOutcome::NotInList;
  // Another configuration may have changed the list since it was read: the deletion applies to
  // the list as the file holds it now, so that no change of the other is undone.
  std::vector<ImageEntry> list = ListInSettings();
  std::vector<ImageEntry> ours;
  for (int i = 1; i <= n; ++i)
    ours.push_back(AsRead(app.imageList[i]));
  std::optional<std::size_t> at;
  if (list == ours) {
    // As read: the entries are written back as this program holds them.
    for (int i = 1; i <= n; ++i)
      list[static_cast<std::size_t>(i - 1)] = app.imageList[i];
    at = static_cast<std::size_t>(k - 1);
  } else if (static_cast<std::size_t>(k) <= list.size() && list[k - 1] == ours[k - 1]) {
    at = static_cast<std::size_t>(k - 1);
  } else if (std::ranges::count(list, ours[k - 1]) == 1) {
    at = static_cast<std::size_t>(std::ranges::find(list, ours[k - 1]) - list.begin());
  }
  if (!at) {
    // The entry was changed or removed meanwhile: nothing is deleted, and the list shown is the
    // file's.
    TakeList(std::move(list));
    return DeleteOutcome::ChangedElsewhere;
  }
  // Every remaining entry is written again under its number, also those before the deleted one,
  // and the last key goes, in one write: a run that ends midway leaves the old list or the new.
  std::size_t count = list.size();
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
  std::vector<std::string> keys;
  std::vector<win::PROFILEKEY> changes;
  for (std::size_t i = 1; i <= count; ++i)
    keys.push_back(ImageKey(static_cast<int>(i)));
  for (std::size_t i = 0; i < count; ++i)
    changes.push_back({keys[i].c_str(), i < list.size() ? list[i].c_str() : nullptr});
  WriteSettingKeys(changes);
  TakeList(std::move(list));
  return DeleteOutcome::Deleted;
}

}  // namespace vistrel
