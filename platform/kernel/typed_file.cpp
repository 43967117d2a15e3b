/*
 * Turns record numbers into byte offsets and moves whole records through a descriptor that one
 * object owns at a time. Reads and writes go on from the file position, which SeekRecord sets.
 */
#include "platform/kernel/typed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/kernel/internal/descriptor.h"

namespace platform {

TypedFileBase::TypedFileBase(TypedFileBase&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), recordSize_(other.recordSize_) {}

TypedFileBase& TypedFileBase::operator=(TypedFileBase&& other) noexcept {
  if (this != &other) {
    // Leaves -1 in other, so that its destructor does not close the descriptor taken over here.
    int old = std::exchange(fd_, std::exchange(other.fd_, -1));
    if (old >= 0) ::close(old);
    recordSize_ = other.recordSize_;
  }
  return *this;
}

TypedFileBase::~TypedFileBase() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<int, std::string> TypedFileBase::OpenDescriptor(const std::string& path,
                                                              FileAccess access) {
  int flags = (access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  auto fd = win::internal::OpenRegularFile(path, flags);
  if (!fd) return std::unexpected(path + ": " + win::internal::ErrorText(fd.error()));
  // Gives up ownership: the caller must now close the descriptor.
  return fd->Release();
}

bool TypedFileBase::SeekRecord(std::int64_t record) {
  if (fd_ < 0 || record < 0) return false;
  // Dividing first keeps the product below from overflowing; with 4-byte records, record 10 starts
  // at byte 40.
  if (record > std::numeric_limits<off_t>::max() / static_cast<off_t>(recordSize_)) return false;
  return ::lseek(fd_, static_cast<off_t>(record) * static_cast<off_t>(recordSize_), SEEK_SET) >= 0;
}

bool TypedFileBase::ReadRecord(void* record) {
  if (fd_ < 0) return false;
  auto n = win::internal::ReadAll(fd_, record, recordSize_);
  // A short count fails too: in a 6-byte file of 4-byte records, the second read returns false.
  return n && *n == recordSize_;
}

bool TypedFileBase::WriteRecord(const void* record) {
  if (fd_ < 0) return false;
  return win::internal::WriteAll(fd_, record, recordSize_).has_value();
}

}  // namespace platform
