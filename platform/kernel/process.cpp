// The module's file name, the previous-instance check and run-time errors.
#include "platform/kernel/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
  if (!moduleFileOverride.empty()) return moduleFileOverride;
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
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

// The instance lock: a lock file held by the running instance, removed again by it when the
// process ends normally, so that nothing of ours stays behind.
class InstanceLock {
 public:
  InstanceLock() : path_(InstanceLockPath()) {
    // A holder removes the file while still holding the lock: whoever locked a file that is no
    // longer under that name locked a file nobody will see, and tries again.
    for (int attempt = 0; attempt < 100; ++attempt) {
      int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return;  // without a lock file no other instance can be seen
      int result;
      do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
      } while (result != 0 && errno == EINTR);
      if (result != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        ::close(fd);
        return;
      }
      struct stat opened, named;
      if (::fstat(fd, &opened) == 0 && ::stat(path_.c_str(), &named) == 0 &&
          opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        fd_ = fd;
        return;
      }
      ::close(fd);
    }
  }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
  }

  bool HeldElsewhere() const { return heldElsewhere_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

}  // namespace

bool AnotherInstanceRunning() {
  // Held until the process ends; its destructor runs at a normal end.
  static const InstanceLock lock;
  return lock.HeldElsewhere();
}

int ReportRunTimeError(int code, std::string_view what) {
  std::fflush(stdout);
  std::fprintf(stderr, "vistrel: run-time error %d: %.*s\n", code, static_cast<int>(what.size()),
               what.data());
  std::fflush(stderr);
  return code;
}

void RunTimeError(int code, std::string_view what) {
  std::_Exit(ReportRunTimeError(code, what));
}

void OverrideModuleFileName(const std::string& path) {
  moduleFileOverride = path;
}

}  // namespace platform

namespace win {

int GetModuleFileName(HINSTANCE /*module*/, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string path = platform::ModuleFilePath();
  std::size_t length = std::min(path.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, path.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace win
