// The Windows directory and temporary files, placed where a Linux user expects them.
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kernel/internal/descriptor.h"
#include "platform/kernel/kernel.h"

namespace win {
namespace {

// Callers read temporary file names through 144-byte buffers; a longer path is refused.
constexpr std::size_t kTempFileNameSize = 144;
constexpr std::size_t kTempPrefixLength = 3;
constexpr UINT kUniqueNumbers = 0x10000;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string HomeDirectory() {
  std::string_view home = Environment("HOME");
  if (!home.empty()) return std::string(home);
  const passwd* user = ::getpwuid(::getuid());
  return user && user->pw_dir ? user->pw_dir : "";
}

std::string WindowsDirectoryPath() {
  std::string_view own = Environment("VISTREL_WINDOWS_DIR");
  if (!own.empty()) return WithoutTrailingSlashes(std::string(own));
  // The XDG base directory rules ignore relative paths in these variables.
  std::string_view config = Environment("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') {
    return WithoutTrailingSlashes(std::string(config)) + "/vistrel";
  }
  return WithoutTrailingSlashes(HomeDirectory()) + "/.config/vistrel";
}

std::string UserDataDirectoryPath() {
  std::string_view data = Environment("XDG_DATA_HOME");
  if (!data.empty() && data.front() == '/') return WithoutTrailingSlashes(std::string(data));
  return WithoutTrailingSlashes(HomeDirectory()) + "/.local/share";
}

// The path into buffer, as the directory functions give theirs.
UINT StorePath(const std::string& path, char* buffer, UINT size) {
  if (!buffer || size <= path.size()) return static_cast<UINT>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<UINT>(path.size());
}

std::string TempDirectoryPath() {
  std::string_view tmp = Environment("TMPDIR");
  return WithoutTrailingSlashes(std::string(tmp.empty() ? "/tmp" : tmp));
}

std::string TempFilePath(const std::string& directory, std::string_view prefix, UINT unique) {
  char number[8];
  std::snprintf(number, sizeof number, "%04X", unique & 0xFFFFu);
  return directory + "/" + std::string(prefix) + number + ".TMP";
}

// Where the search for a free number starts: different in each process and each call, so that
// concurrent callers rarely collide; collisions are retried anyway.
UINT FirstCandidate() {
  static UINT next = static_cast<UINT>(
      (static_cast<unsigned long long>(::getpid()) * 40503u) ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return next++;
}

}  // namespace

UINT GetWindowsDirectory(char* buffer, UINT size) {
  return StorePath(WindowsDirectoryPath(), buffer, size);
}

UINT GetUserDataDirectory(char* buffer, UINT size) {
  return StorePath(UserDataDirectoryPath(), buffer, size);
}

UINT GetTempFileName(BYTE /*drive*/, const char* prefix, UINT unique, char* tempFile) {
  if (!tempFile) return 0;
  std::string_view prefixText = prefix ? prefix : "";
  prefixText = prefixText.substr(0, kTempPrefixLength);
  if (prefixText.find('/') != std::string_view::npos) return 0;
  std::string directory = TempDirectoryPath();
  if (TempFilePath(directory, prefixText, 0).size() >= kTempFileNameSize) return 0;
  auto store = [&](UINT number) {
    std::string path = TempFilePath(directory, prefixText, number);
    std::memcpy(tempFile, path.c_str(), path.size() + 1);
    return number;
  };
  if (unique != 0) return store(unique & 0xFFFFu);
  UINT start = FirstCandidate();
  for (UINT attempt = 0; attempt < kUniqueNumbers; ++attempt) {
    UINT number = (start + attempt) % kUniqueNumbers;
    if (number == 0) continue;  // 0 is the failure result
    std::string path = TempFilePath(directory, prefixText, number);
    internal::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.IsOpen()) return store(number);
    if (errno != EEXIST) return 0;
  }
  return 0;
}

}  // namespace win
