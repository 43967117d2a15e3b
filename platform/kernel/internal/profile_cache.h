// Profile files split once per change: a file is read and split again only when it is no longer
// the same file, so that the many reads of one file at start-up cost one reading.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/internal/profile_text.h"

namespace win::internal {

// Far beyond any real profile; a larger file is refused.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{64} << 20;

// What tells one version of a file from another. File times are coarse, so a file rewritten in
// place with the same size within one tick of its clock keeps all of it: a file whose last
// change is that recent is never trusted (ProfileCache::Read).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileIdentity Of(const struct stat& st);
  bool operator==(const FileIdentity& other) const;
};

class ProfileCache {
 public:
  struct File {
    std::shared_ptr<const ProfileText> text;
    mode_t mode = 0;  // the file's type and permissions
  };

  // The regular file at path, split. The error is errno: ENOENT for a missing file, EISDIR for
  // a folder, EINVAL for anything else that is not a regular file (a pipe or a device could
  // block or never end), EFBIG for a file over kMaxProfileBytes. now is the real time: a file
  // changed less than a tick of its clock before it is read again on the next call.
  std::expected<File, int> Read(const std::string& path, const timespec& now);

  // How often the bytes of a file were read, for tests.
  std::size_t Readings() const { return readings_; }

 private:
  struct Entry {
    std::string path;
    FileIdentity identity;
    bool settled = false;  // the identity was taken long enough after the file's last change
    std::shared_ptr<const ProfileText> text;
  };

  void Forget(const std::string& path);

  std::vector<Entry> entries_;  // the most recently read last
  std::size_t readings_ = 0;
};

// The kernel's cache, made afresh by a platform reset.
ProfileCache& Profiles();

}  // namespace win::internal
