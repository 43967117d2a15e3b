// The module's file name, the previous-instance check and run-time errors.
#include "platform/kernel/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/kernel/kernel.h"

namespace platform {
namespace {

std::string moduleFileOverride;

std::string ModuleFilePath() {
  if (!moduleFileOverride.empty())
    return moduleFileOverride;
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
    return {};
  return std::string(path, static_cast<std::size_t>(length));
}

// FNV-1a: a stable name for a path of any length.
std::uint64_t HashOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string InstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string directory = runtime && *runtime ? runtime : "/tmp";
  char name[64];
  std::snprintf(name, sizeof name, "/vistrel-%u-%016llx.lock", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(HashOf(ModuleFilePath())));
  return directory + name;
}

// Whether the lock is held elsewhere. The descriptor stays open, and the lock with it, until
// the process ends.
bool TakeInstanceLock() {
  int fd = ::open(InstanceLockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;  // without a lock file no other instance can be seen
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0)
    return false;
  bool heldElsewhere = errno == EWOULDBLOCK;
  ::close(fd);
  return heldElsewhere;
}

}  // namespace

bool AnotherInstanceRunning() {
  static const bool running = TakeInstanceLock();
  return running;
}

void RunTimeError(int code, std::string_view what) {
  std::fflush(stdout);
  std::fprintf(stderr, "vistrel: run-time error %d: %.*s\n", code, static_cast<int>(what.size()),
               what.data());
  std::fflush(stderr);
  std::_Exit(code);
}

void OverrideModuleFileName(const std::string& path) {
  moduleFileOverride = path;
}

}  // namespace platform

namespace win {

int GetModuleFileName(HINSTANCE /*module*/, char* buffer, int size) {
  if (!buffer || size <= 0)
    return 0;
  std::string path = platform::ModuleFilePath();
  std::size_t length = std::min(path.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, path.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace win
