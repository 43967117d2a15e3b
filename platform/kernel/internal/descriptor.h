// File descriptors of the kernel: an owning wrapper and loops over partial reads and writes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <string>

namespace win::internal {

// Owns one descriptor and closes it when destroyed; movable, not copyable; -1 is empty.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Reset(); }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Release();
  void Reset();
  // Closes now and reports what close said (errno, or 0): a write is only safe once close
  // succeeded.
  int Close();

 private:
  int fd_ = -1;
};

// Opens path as open(2) does with flags and mode, but keeps only a regular file open: a
// directory gives EISDIR, a pipe, device or socket EINVAL. Nothing is waited on (a FIFO would
// block open until its other end came) and O_TRUNC cuts only a regular file.
std::expected<FileDescriptor, int> OpenRegularFile(const std::string& path, int flags,
                                                   mode_t mode = 0);
// The reason of a failure of the functions here, as text: strerror, but "not a regular file"
// for the EINVAL of OpenRegularFile.
std::string ErrorText(int error);
// Reads until count bytes arrived or the file ended; the bytes read, or errno.
std::expected<std::size_t, int> ReadAll(int fd, void* buffer, std::size_t count);
// Writes all count bytes; errno on failure.
std::expected<void, int> WriteAll(int fd, const void* buffer, std::size_t count);
// What remains to be read from fd, at most maxBytes, or errno (EFBIG when there is more).
std::expected<std::string, int> ReadToEnd(int fd, std::size_t maxBytes);
// The whole content of a regular file of at most maxBytes, or errno (EFBIG for a larger file,
// and as OpenRegularFile says for anything but a regular file).
std::expected<std::string, int> ReadWholeFile(const std::string& path, std::size_t maxBytes);

}  // namespace win::internal
