#include "data/settings_store.h"

#include <span>
#include <vector>

#include "app/app_state.h"
#include "platform/kernel/kernel.h"

namespace vistrel {

namespace {

constexpr char kDirectorySeparator = '/';

const std::string& SaverSection() {
  return AppState().settingsSection;
}

// Several keys of one section of CONTROL.INI in one write: all of them or none.
bool WriteSettingKeys(std::span<const win::PROFILEKEY> keys) {
  return win::WritePrivateProfileKeys(SaverSection().c_str(), keys, kControlIni) == 0;
}

}  // namespace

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

bool WriteProfileText(const char* file, const std::string& section, const std::string& key,
                      const std::string& value) {
  return win::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file) != 0;
}

bool DeleteProfileKey(const char* file, const std::string& section, const std::string& key) {
  return win::WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, file) != 0;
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

bool WriteSettingText(const std::string& key, const std::string& value) {
  return WriteProfileText(kControlIni, SaverSection(), key, value);
}

bool WriteSettingFlag(const std::string& key, bool value) {
  return WriteSettingText(key, value ? "1" : "0");
}

bool WriteSettingFolder(const std::string& key, const std::string& path) {
  std::size_t separator = path.rfind(kDirectorySeparator);
  if (separator == std::string::npos) return false;
  return WriteSettingText(key, path.substr(0, separator + 1));
}

std::string ImageKey(int index) {
  return kImageKeyPrefix + std::to_string(index);
}

std::string ReadPasswordCode() {
  return ReadProfileText(kControlIni, kScreenSaverReadSection, kPassword, "", kPasswordBufferSize);
}

bool WritePasswordCode(const std::string& code) {
  bool written = WriteProfileText(kControlIni, kScreenSaverWriteSection, kPassword, code);
  return FlushProfile(kControlIni) && written;
}

void LoadListFromSettings() {
  AppStateRecord& app = AppState();
  if (app.entryCount > 0) return;
  app.nextEntry = 1;
  for (int i = 1; i <= kMaxEntries; ++i) {
    std::string value = ReadSettingText(ImageKey(i), kNotFound);
    if (value == kNotFound) break;
    ++app.entryCount;
    app.imageList[app.entryCount] = std::move(value);
  }
}

void DeleteEntry(int k) {
  AppStateRecord& app = AppState();
  int n = app.entryCount;
  if (k < 1 || k > n) return;
  for (int j = k; j < n; ++j)
    app.imageList[j] = std::move(app.imageList[j + 1]);
  app.imageList[n].clear();
  // Every remaining entry is written again under its number, also those before k, and the last
  // key goes, in one write: a run that ends midway leaves the old list or the new one.
  std::vector<std::string> keys;
  std::vector<win::PROFILEKEY> changes;
  for (int i = 1; i <= n; ++i)
    keys.push_back(ImageKey(i));
  for (int i = 1; i <= n; ++i)
    changes.push_back({keys[i - 1].c_str(), i < n ? app.imageList[i].c_str() : nullptr});
  WriteSettingKeys(changes);
  app.entryCount = static_cast<std::int16_t>(n - 1);
}

}  // namespace vistrel
