/*
 * Opens regular files for reading and copies bytes between descriptors. ReadableFile owns one
 * descriptor along with the size seen at opening, and closes it when destroyed or assigned over.
 * CopyFileBytes works on plain descriptors, which stay the caller's to close, and its errors tell
 * whether reading or writing failed.
 */
#include "platform/kernel/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/kernel/internal/descriptor.h"

namespace platform {
namespace {

// Large enough that the calls cost nothing beside the bytes, small enough to stay in the caches.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

}  // namespace

std::expected<ReadableFile, std::string> ReadableFile::Open(const std::string& path) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang before the file type
  // could be checked.
  win::internal::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) return std::unexpected(std::string(std::strerror(errno)));
  struct stat st;
  // Asks the descriptor rather than the path, so the check and the size belong to the file
  // actually opened, even if the path is replaced meanwhile.
  if (::fstat(fd.Get(), &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
  // Reads of a regular file never wait anyway; the flag only kept the open from waiting.
  int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  return ReadableFile(fd.Release(), static_cast<std::uint64_t>(st.st_size));
}

// The source is left with -1, so only one object closes the descriptor.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::uint64_t, CopyError> CopyFileBytes(int from, int to, std::uint64_t count) {
  // Small copies get a buffer of just their size; a count of 0 gives an empty one and skips the
  // loop.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBufferSize)));
  std::uint64_t done = 0;
  while (done < count) {
    // A count of 2.5 MiB is copied in steps of 1, 1 and 0.5 MiB.
    auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, buffer.size()));
    auto n = win::internal::ReadAll(from, buffer.data(), want);
    if (!n) return std::unexpected(CopyError{CopySide::Reading, n.error()});
    if (auto written = win::internal::WriteAll(to, buffer.data(), *n); !written)
      return std::unexpected(CopyError{CopySide::Writing, written.error()});
    done += *n;
    // A short read means the source ended early. That is no error here; the caller can tell by a
    // result below count.
    if (*n < want) break;
  }
  return done;
}

}  // namespace platform
