// A file that appears whole or not at all: its bytes go to an unnamed file in the target's
// folder, which takes the target's name only once everything reached the disk. A process killed
// while writing leaves nothing behind, and a reader sees the old file or the new one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
 public:
  // Starts a new file that will replace target (which need not exist) with the given mode. The
  // error is errno.
  static std::expected<AtomicFile, int> Create(std::string target, mode_t mode);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // A file that was not committed is discarded.
  ~AtomicFile();

  // The descriptor to write through (for copy_file_range and the like); open for writing.
  int Descriptor() const { return fd_; }
  std::expected<void, int> Write(std::string_view bytes);
  // Syncs the bytes, puts the file in place of the target and syncs the folder. After a
  // failure the target is as it was. With Existing::Keep the file only takes a name that no file
  // has: where one is, whenever it came, the commit fails with EEXIST and leaves it.
  enum class Existing { Replace, Keep };
  std::expected<void, int> Commit(Existing existing = Existing::Replace);

 private:
  AtomicFile(std::string target, int fd, std::string namedTemporary)
      : target_(std::move(target)), fd_(fd), namedTemporary_(std::move(namedTemporary)) {}
  void Discard();

  std::string target_;
  int fd_ = -1;
  // Where no unnamed file can be made (a file system without them), a named one beside the
  // target, removed again unless it was committed.
  std::string namedTemporary_;
};

// Held while one writer reads, edits and replaces a file of a folder: an advisory lock on the
// folder, which the replacing rename leaves in place and which every name of the file shares; it
// leaves nothing behind. Where the file system cannot lock a folder, writers go on without the
// lock: each write is still whole.
class FolderLock {
 public:
  // Waits for the lock on folder. The error is errno.
  static std::expected<FolderLock, int> Take(const std::string& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}

  int fd_ = -1;
};

// Replaces target with content, atomically as above. The error is errno.
std::expected<void, int> WriteFileAtomically(const std::string& target, std::string_view content,
                                             mode_t mode);

}  // namespace platform
