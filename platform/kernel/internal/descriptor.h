// File descriptors of the kernel: an owning wrapper and loops over partial reads and writes.
#pragma once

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

// Reads until count bytes arrived or the file ended; the bytes read, or errno.
std::expected<std::size_t, int> ReadAll(int fd, void* buffer, std::size_t count);
// Writes all count bytes; errno on failure.
std::expected<void, int> WriteAll(int fd, const void* buffer, std::size_t count);
// What remains to be read from fd, at most maxBytes, or errno (EINVAL when there is more).
std::expected<std::string, int> ReadToEnd(int fd, std::size_t maxBytes);
// The whole content of a regular file of at most maxBytes, or errno (EINVAL for anything else:
// a device or a pipe could block or never end).
std::expected<std::string, int> ReadWholeFile(const std::string& path, std::size_t maxBytes);

}  // namespace win::internal
