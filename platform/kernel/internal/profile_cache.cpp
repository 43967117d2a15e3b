#include "platform/kernel/internal/profile_cache.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/kernel/internal/descriptor.h"
#include "platform/kernel/internal/kernel_state.h"

namespace win::internal {
namespace {

// A program reads a few profiles; more are read again when they come back.
constexpr std::size_t kMaxFiles = 4;

bool Equal(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a change at changed would have moved the file's time had it come at now or later. A
// file system that keeps whole seconds may count in steps of two (FAT); one that keeps
// nanoseconds takes its times from a clock that ticks at least every few milliseconds.
bool Settled(const timespec& changed, const timespec& now) {
  constexpr long long kNanosPerSecond = 1'000'000'000;
  long long tick = changed.tv_nsec == 0 ? 2 * kNanosPerSecond : kNanosPerSecond / 10;
  long long age = (static_cast<long long>(now.tv_sec) - changed.tv_sec) * kNanosPerSecond +
                  (now.tv_nsec - changed.tv_nsec);
  return age > tick;
}

}  // namespace

FileIdentity FileIdentity::Of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         Equal(modified, other.modified) && Equal(changed, other.changed);
}

std::expected<ProfileCache::File, int> ProfileCache::Read(const std::string& path,
                                                          const timespec& now) {
  auto fail = [&](int error) {
    Forget(path);
    return std::unexpected(error);
  };
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) return fail(errno);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxProfileBytes) return fail(EFBIG);
  FileIdentity identity = FileIdentity::Of(st);
  auto entry = std::ranges::find(entries_, path, &Entry::path);
  if (entry != entries_.end() && entry->settled && entry->identity == identity) {
    std::rotate(entry, entry + 1, entries_.end());
    return File{entries_.back().text, st.st_mode};
  }
  auto content = ReadToEnd(fd.Get(), kMaxProfileBytes);
  if (!content) return fail(content.error() == EINVAL ? EFBIG : content.error());
  ++readings_;
  std::shared_ptr<const ProfileText> text;
  if (entry != entries_.end() && entry->text->Content() == *content) {
    text = entry->text;
  } else {
    text = std::make_shared<const ProfileText>(std::move(*content));
  }
  if (entry != entries_.end()) entries_.erase(entry);
  if (entries_.size() == kMaxFiles) entries_.erase(entries_.begin());
  entries_.push_back({path, identity, Settled(identity.changed, now), text});
  return File{std::move(text), st.st_mode};
}

void ProfileCache::Forget(const std::string& path) {
  std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
}

ProfileCache& Profiles() {
  return Kernel().profiles;
}

}  // namespace win::internal
