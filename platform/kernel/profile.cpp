// Profile files: the Windows INI format, split once per change of the file and rewritten
// atomically under a lock on its folder.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/internal/profile_cache.h"
#include "platform/kernel/internal/profile_text.h"
#include "platform/kernel/kernel.h"

namespace win {
namespace {

using internal::EqualNoCase;
using internal::KeyChange;
using internal::ProfileText;
using internal::Trim;

// The profile that a null file name means, as GetProfileString reads it.
constexpr const char* kDefaultProfile = "WIN.INI";
// A new profile file may hold the password code: only its owner reads it.
constexpr mode_t kNewProfileMode = 0600;
constexpr mode_t kWindowsDirectoryMode = 0700;
constexpr UINT kMaxProfileInt = INT_MAX;

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

timespec Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// ---- Where a profile file lives ------------------------------------------------------------

struct ProfileLocation {
  std::string directory;
  std::string name;  // as given until FindExistingName looked for the file
  bool inWindowsDirectory = false;

  std::string Path() const { return JoinPath(directory, name); }
};

std::optional<ProfileLocation> LocateProfile(const char* fileName) {
  std::string_view given = fileName ? fileName : kDefaultProfile;
  ProfileLocation location;
  std::size_t slash = given.rfind('/');
  if (slash == std::string_view::npos) {
    char directory[PATH_MAX];
    UINT length = GetWindowsDirectory(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return std::nullopt;
    location.directory = directory;
    location.name = given;
    location.inWindowsDirectory = true;
  } else {
    location.directory = slash == 0 ? "/" : given.substr(0, slash);
    location.name = given.substr(slash + 1);
  }
  if (location.name.empty() || location.name == "." || location.name == "..") return std::nullopt;
  return location;
}

// In the Windows directory an existing file is found whatever the case of its name: the exact
// name first, else the first matching name in byte order, so the choice does not depend on the
// order of the directory.
void FindExistingName(ProfileLocation& location) {
  struct stat st;
  if (!location.inWindowsDirectory || ::lstat(location.Path().c_str(), &st) == 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(location.directory.c_str()), ::closedir);
  if (!directory) return;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(directory.get())) {
    std::string_view name = entry->d_name;
    if (EqualNoCase(name, location.name) && (!found || name < *found)) found = std::string(name);
  }
  if (found) location.name = *found;
}

// The profile split, or an empty one when it cannot be read: a missing file, section or key
// gives the default.
std::shared_ptr<const ProfileText> ReadProfile(const char* fileName) {
  static const auto empty = std::make_shared<const ProfileText>();
  auto location = LocateProfile(fileName);
  if (!location) return empty;
  FindExistingName(*location);
  auto file = internal::Profiles().Read(location->Path(), Now());
  return file ? file->text : empty;
}

// ---- Writing a profile file ----------------------------------------------------------------

int CreateDirectories(const std::string& path) {
  struct stat st;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (::mkdir(prefix.c_str(), kWindowsDirectoryMode) != 0 && errno != EEXIST) return errno;
  }
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

template <class MakeText>
std::expected<void, int> EditProfile(const char* fileName, MakeText&& makeText) {
  auto location = LocateProfile(fileName);
  if (!location) return std::unexpected(EINVAL);
  if (location->inWindowsDirectory) {
    if (int error = CreateDirectories(location->directory)) return std::unexpected(error);
  }
  // Held while the profile is read, edited and replaced.
  auto lock = platform::FolderLock::Take(location->directory);
  if (!lock) return std::unexpected(lock.error());
  // Looked up under the lock: another process may have just created the file.
  FindExistingName(*location);
  std::string target = location->Path();
  static const ProfileText empty;
  const ProfileText* text = &empty;
  mode_t mode = kNewProfileMode;
  auto file = internal::Profiles().Read(target, Now());
  if (file) {
    // As on Windows, a file without its owner's write permission is not written, whoever runs.
    if ((file->mode & S_IWUSR) == 0) return std::unexpected(EACCES);
    text = file->text.get();
    mode = file->mode & 07777;
    // A profile that is a symbolic link is rewritten where it points.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(target.c_str(), nullptr), std::free);
    if (!real) return std::unexpected(errno);
    target = real.get();
  } else if (file.error() != ENOENT) {
    return std::unexpected(file.error());
  }
  std::string updated = makeText(*text);
  if (updated == text->Content()) return {};
  return platform::WriteFileAtomically(target, updated, mode);
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values that would not read back as written (they would end a line, close or open a
// section, or turn a key into a comment) are refused instead of damaging the file.
bool IsWritableSection(std::string_view section) {
  return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view key) {
  return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         key.front() != '[' && key.front() != ';';
}

// The changes as the profile text takes them (keys trimmed), or nothing when one would not read
// back as written.
std::optional<std::vector<KeyChange>> Changes(std::span<const PROFILEKEY> keys) {
  std::vector<KeyChange> changes;
  for (const PROFILEKEY& k : keys) {
    std::string_view key = k.key ? Trim(k.key) : std::string_view();
    if (!IsWritableKey(key) || (k.value && HasLineBreak(k.value))) return std::nullopt;
    changes.push_back({key, k.value ? std::optional<std::string_view>(k.value) : std::nullopt});
  }
  return changes;
}

}  // namespace

bool ProfileValueReadsBack(std::string_view value) {
  // A read trims a value as Trim does.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
         Trim(value).size() == value.size();
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, int size, const char* fileName) {
  if (!buffer || size <= 0) return 0;
  std::string_view result = defaultValue ? defaultValue : "";
  std::shared_ptr<const ProfileText> text;
  if (section && key) {
    text = ReadProfile(fileName);
    if (auto value = text->Value(Trim(section), Trim(key))) result = *value;
  }
  std::size_t length = std::min(result.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(result.data(), length, buffer);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  std::shared_ptr<const ProfileText> text = ReadProfile(fileName);
  auto value = text->Value(Trim(section), Trim(key));
  if (!value) return static_cast<UINT>(defaultValue);
  UINT number = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') break;
    auto digit = static_cast<UINT>(c - '0');
    number = number > (kMaxProfileInt - digit) / 10 ? kMaxProfileInt : number * 10 + digit;
  }
  return number;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
  if (!section) return key || value ? FALSE : TRUE;  // all null: flush; nothing is held back
  if (key) {
    PROFILEKEY change{key, value};
    return WritePrivateProfileKeys(section, {&change, 1}, fileName) == 0 ? TRUE : FALSE;
  }
  std::string_view sectionName = Trim(section);
  if (!IsWritableSection(sectionName)) return FALSE;
  auto written = EditProfile(
      fileName, [&](const ProfileText& text) { return text.WithoutSection(sectionName); });
  return written ? TRUE : FALSE;
}

int WritePrivateProfileKeys(const char* section, std::span<const PROFILEKEY> changes,
                            const char* fileName) {
  std::string_view sectionName = section ? Trim(section) : std::string_view();
  auto keyChanges = Changes(changes);
  if (!section || !IsWritableSection(sectionName) || !keyChanges) return EINVAL;
  auto written = EditProfile(fileName, [&](const ProfileText& text) {
    return text.WithChanges(sectionName, *keyChanges);
  });
  return written ? 0 : written.error();
}

}  // namespace win
