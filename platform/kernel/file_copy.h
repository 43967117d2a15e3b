// Copying bytes from one file into another: a source that is sure to be a regular file, and the
// copy through a large buffer. (copy_file_range was measured slower here for a saver's stored
// files, which lie at offsets no block boundary fixes, so that nothing could be shared anyway.)
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace platform {

// A regular file open for reading only. Opening never waits: a FIFO or a device is refused, not
// opened. Closed when its owner goes; movable, not copyable.
class ReadableFile {
 public:
  // The error says why, in words ("No such file or directory", "not a regular file").
  static std::expected<ReadableFile, std::string> Open(const std::string& path);

  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  int Descriptor() const { return fd_; }
  // The length when the file was opened.
  std::uint64_t Size() const { return size_; }

 private:
  ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  std::uint64_t size_ = 0;
};

enum class CopySide { Reading, Writing };
struct CopyError {
  CopySide side;
  int error;  // errno
};

// Copies up to count bytes from the current position of from to the current position of to,
// moving both; the bytes copied, fewer than count only where from ends. A failure says which side
// failed.
std::expected<std::uint64_t, CopyError> CopyFileBytes(int from, int to, std::uint64_t count);

}  // namespace platform
