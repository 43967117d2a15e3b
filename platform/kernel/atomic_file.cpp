/*
 * Writes new content under a temporary identity and gives it the target's name in one step. Create
 * opens the file, Write fills it, and Commit syncs it before linking or renaming it; the
 * destructor discards whatever is still held. An AtomicFile owns its descriptor and any temporary
 * name, and both pass along when it is moved. FolderLock is separate: callers that read, edit and
 * replace a file take it themselves.
 */
#include "platform/kernel/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "platform/kernel/internal/descriptor.h"

namespace platform {
namespace {

using win::internal::FileDescriptor;

// A bare "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside target that no other writer uses.
std::string UniqueNameBeside(const std::string& target) {
  // Seeded once per process; a forked child inherits the generator's state, but its process id
  // still sets its names apart.
  static std::mt19937_64 generator{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%d.%016llx", static_cast<int>(::getpid()),
                static_cast<unsigned long long>(generator()));
  // The name stays in the target's folder because rename and link cannot cross file systems.
  return FolderOf(target) + "/." + NameOf(target) + suffix;
}

void SyncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) ::fsync(dir.Get());
}

}  // namespace

std::expected<AtomicFile, int> AtomicFile::Create(std::string target, mode_t mode) {
  int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  std::string named;
  if (fd < 0) {
    // These errors mean that unnamed files are not supported here; others, such as a missing
    // folder, would stop a named file too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::unexpected(errno);
    named = UniqueNameBeside(target);
    fd = ::open(named.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(errno);
  }
  // From here the object owns the descriptor and name, so a failing fchmod cleans up both on
  // return.
  AtomicFile file(std::move(target), fd, std::move(named));
  // Set exactly, whatever the umask.
  if (::fchmod(fd, mode) != 0) return std::unexpected(errno);
  return file;
}

// The source is left with -1 and an empty name, so its destructor neither closes nor unlinks what
// moved.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::exchange(other.fd_, -1)),
      namedTemporary_(std::exchange(other.namedTemporary_, {})) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    fd_ = std::exchange(other.fd_, -1);
    namedTemporary_ = std::exchange(other.namedTemporary_, {});
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  Discard();
}

// Each member is reset as it is released, so a repeated call does nothing.
void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!namedTemporary_.empty()) ::unlink(std::exchange(namedTemporary_, {}).c_str());
}

std::expected<void, int> AtomicFile::Write(std::string_view bytes) {
  return win::internal::WriteAll(fd_, bytes.data(), bytes.size());
}

std::expected<void, int> AtomicFile::Commit(Existing existing) {
  if (fd_ < 0) return std::unexpected(EBADF);
  // The data must reach the disk before the name does, or a crash could leave the target naming
  // incomplete content.
  if (::fsync(fd_) != 0) return std::unexpected(errno);
  if (existing == Existing::Keep) {
    // A link fails where the name is taken, so nothing is ever replaced.
    std::string from =
        namedTemporary_.empty() ? "/proc/self/fd/" + std::to_string(fd_) : namedTemporary_;
    // AT_SYMLINK_FOLLOW links the open file itself, not the symbolic link under /proc.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return std::unexpected(errno);
    // The target is now a link of its own, so removing the temporary name leaves it intact.
    Discard();
    SyncFolder(FolderOf(target_));
    return {};
  }
  std::string temporary = namedTemporary_;
  if (temporary.empty()) {
    // An unnamed file gets a name only now, for the instant before the rename; linking through
    // /proc needs no privilege, unlike linkat with AT_EMPTY_PATH.
    temporary = UniqueNameBeside(target_);
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return std::unexpected(errno);
    // Recorded at once, so that a failing close or rename still has the name removed by Discard.
    namedTemporary_ = temporary;
  }
  if (int closed = FileDescriptor(std::exchange(fd_, -1)).Close(); closed != 0)
    return std::unexpected(closed);
  if (::rename(temporary.c_str(), target_.c_str()) != 0) return std::unexpected(errno);
  // The rename used up this name; clearing it keeps Discard from unlinking it.
  namedTemporary_.clear();
  SyncFolder(FolderOf(target_));
  return {};
}

std::expected<FolderLock, int> FolderLock::Take(const std::string& folder) {
  FileDescriptor lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.IsOpen()) return std::unexpected(errno);
  // A signal may interrupt the wait, so only EINTR tries again.
  while (::flock(lock.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  return FolderLock(lock.Release());
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Closing the descriptor also gives up the lock held through it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, int> WriteFileAtomically(const std::string& target, std::string_view content,
                                             mode_t mode) {
  auto file = AtomicFile::Create(target, mode);
  if (!file) return std::unexpected(file.error());
  // An early return destroys the uncommitted file, leaving the target untouched.
  if (auto written = file->Write(content); !written) return written;
  return file->Commit();
}

}  // namespace platform
