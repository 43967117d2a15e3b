/*
 * Wraps the Linux calls for opening, reading and writing files, handing failures back as errno
 * values. ReadWholeFile opens through OpenRegularFile, checks the size and leaves the reading to
 * ReadToEnd, which gathers blocks from ReadAll. Each errno is copied into the result before a
 * local FileDescriptor closes, since close may overwrite it.
 */
#include "platform/kernel/internal/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace win::internal {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, moving an object onto itself would close its descriptor.
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::Reset() {
  Close();
}

int FileDescriptor::Close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close fails, so it is never retried.
  int result = ::close(Release());
  return result == 0 ? 0 : errno;
}

std::expected<FileDescriptor, int> OpenRegularFile(const std::string& path, int flags,
                                                   mode_t mode) {
  FileDescriptor fd(::open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK, mode));
  if (!fd.IsOpen()) return std::unexpected(errno);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return std::unexpected(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  // O_NONBLOCK was added only for the open, so it goes again unless the caller asked for it.
  // F_SETFL replaces the status flags as a whole, hence the read first, which keeps flags such as
  // O_APPEND.
  if (!(flags & O_NONBLOCK)) {
    int status = ::fcntl(fd.Get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
      return std::unexpected(errno);
  }
  if ((flags & O_TRUNC) && ::ftruncate(fd.Get(), 0) != 0) return std::unexpected(errno);
  return fd;
}

std::string ErrorText(int error) {
  return error == EINVAL ? "not a regular file" : std::strerror(error);
}

std::expected<std::size_t, int> ReadAll(int fd, void* buffer, std::size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    // Zero bytes mean the end of the file, the one case where success returns less than count.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::expected<void, int> WriteAll(int fd, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<std::string, int> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  auto fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC);
  if (!fd) return std::unexpected(fd.error());
  struct stat st;
  if (::fstat(fd->Get(), &st) != 0) return std::unexpected(errno);
  // Refuses a large file before reading it; ReadToEnd still checks, as the file may grow
  // meanwhile.
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return std::unexpected(EFBIG);
  return ReadToEnd(fd->Get(), maxBytes);
}

std::expected<std::string, int> ReadToEnd(int fd, std::size_t maxBytes) {
  std::string content;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) < maxBytes)
    content.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char block[8192];
  for (;;) {
    auto n = ReadAll(fd, block, sizeof block);
    if (!n) return std::unexpected(n.error());
    content.append(block, *n);
    // Checked after each block, so content exceeds the limit by at most one block.
    if (content.size() > maxBytes) return std::unexpected(EFBIG);
    // ReadAll falls short only at the end. A file of exactly 8192 bytes takes a second pass, which
    // reads 0.
    if (*n < sizeof block) return content;
  }
}

}  // namespace win::internal
