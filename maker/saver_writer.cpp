/*
 * Builds a new saver file in one pass: the maker's program image, then optionally the listed
 * picture files, then the list that describes them. WriteSaverFile checks its input first, then
 * runs the appending steps in file order, because the place of each part is the sum of the lengths
 * before it. StoredFiles carries those places from the copying step to the list and to the header
 * records. The header records and the description are then written over bytes inside the copied
 * image. A failing step returns its message at once, so Commit is reached only when the whole file
 * has been written.
 */
#include "maker/saver_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "data/image_entry.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/file_copy.h"

namespace vistrel {

namespace {

using platform::AtomicFile;
using platform::CopySide;
using platform::ReadableFile;

// Places in the new file are kept as signed 32-bit numbers, so no stored file may end beyond
// 2147483647.
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

std::unexpected<std::string> CannotWrite(const std::string& target, int error) {
  return std::unexpected("cannot write " + target + ": " + std::strerror(error));
}

std::unexpected<std::string> CannotRead(const std::string& what, const std::string& path,
                                        const std::string& why) {
  return std::unexpected("cannot read " + what + path + ": " + why);
}

// The target may be replaced: it does not exist, or it is a regular file other than the maker.
std::expected<void, std::string> CheckTarget(const NewSaverFile& saver) {
  struct stat target;
  if (::stat(saver.target.c_str(), &target) != 0) return {};
  // stat follows symbolic links, so a link is judged by what it leads to.
  if (!S_ISREG(target.st_mode)) return std::unexpected(saver.target + " is not a regular file");
  if (SameFile(saver.target, saver.maker))
    return std::unexpected("refusing to write over the maker " + saver.maker);
  return {};
}

// Writes bytes at offset of the new file, whose end stays where it is.
std::expected<void, std::string> WriteAt(AtomicFile& file, const std::string& target,
                                         std::int64_t offset, const void* bytes,
                                         std::size_t count) {
  const auto* at = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = ::pwrite(file.Descriptor(), at, count, offset);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would keep the loop going forever, so it is reported as
    // EIO.
    if (n <= 0) return CannotWrite(target, n < 0 ? errno : EIO);
    at += n;
    offset += n;
    count -= static_cast<std::size_t>(n);
  }
  return {};
}

// Copies exactly imageLength bytes, so whatever the maker carries behind its image does not reach
// the new file.
std::expected<void, std::string> CopyProgramImage(const NewSaverFile& saver, AtomicFile& file) {
  auto maker = ReadableFile::Open(saver.maker);
  if (!maker) return CannotRead("the maker ", saver.maker, maker.error());
  auto length = static_cast<std::uint64_t>(saver.layout.imageLength);
  auto copied = platform::CopyFileBytes(maker->Descriptor(), file.Descriptor(), length);
  if (!copied) {
    if (copied.error().side == CopySide::Writing)
      return CannotWrite(saver.target, copied.error().error);
    return CannotRead("the maker ", saver.maker, std::strerror(copied.error().error));
  }
  if (*copied != length)
    return std::unexpected(saver.maker + " is shorter than its executable image");
  return {};
}

// Appends the file of each entry, whole and in list order, behind the image.
std::expected<StoredFiles, std::string> AppendStoredFiles(const NewSaverFile& saver,
                                                          AtomicFile& file) {
  StoredFiles stored;
  std::int64_t storedOffset = saver.layout.imageLength;
  for (int i = 1; i <= saver.entryCount; ++i) {
    std::string path = EntryPath(saver.imageList[i]);
    // The cast cannot overflow: the check at the end of each round keeps storedOffset within
    // kMaxOffset. With an image of 100000 bytes and files of 5000 and 7000, the locations are
    // 100000 and 105000, and the list starts at 112000.
    stored.locations[i] = static_cast<std::int32_t>(storedOffset);
    auto source = ReadableFile::Open(path);
    if (!source) return CannotRead("the stored file ", path, source.error());
    // One byte beyond what fits tells a file too large for 32-bit offsets.
    auto budget = static_cast<std::uint64_t>(kMaxOffset - storedOffset + 1);
    auto copied = platform::CopyFileBytes(source->Descriptor(), file.Descriptor(), budget);
    if (!copied) {
      if (copied.error().side == CopySide::Writing)
        return CannotWrite(saver.target, copied.error().error);
      return CannotRead("the stored file ", path, std::strerror(copied.error().error));
    }
    storedOffset += static_cast<std::int64_t>(*copied);
    // At storedOffset 2147483000 the budget is 648: a file of 647 bytes ends exactly at kMaxOffset
    // and passes, while a longer one is cut at 648 and refused here.
    if (storedOffset > kMaxOffset)
      return std::unexpected("the stored files do not fit in 2 GiB: " + path);
  }
  stored.listOffset = static_cast<std::int32_t>(storedOffset);
  return stored;
}

// Records 0, 2, 0, listOffset at the layout's place for them.
std::expected<void, std::string> WriteHeaderRecords(const NewSaverFile& saver, AtomicFile& file,
                                                    std::int32_t listOffset) {
  HeaderRecords records = MakeHeaderRecords(listOffset);
  return WriteAt(file, saver.target, saver.layout.headerRecords, &records, sizeof records);
}

// The length byte and characters of "SCRNSAVE " + the description cut to 30 characters, then
// the zeros that close the entry; bytes behind them keep what the copied image held.
std::expected<void, std::string> WriteDescription(const NewSaverFile& saver, AtomicFile& file) {
  DescriptionField field = MakeDescriptionField(saver.description);
  return WriteAt(file, saver.target, saver.layout.descriptionField, field.data(),
                 1 + field[0] + kDescriptionZeros);
}

}  // namespace

// Compares device and inode, so two spellings of a path or two links to one file count as the
// same. A path that stat cannot reach matches nothing, not even itself.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::expected<void, std::string> WriteSaverFile(const NewSaverFile& saver) {
  // Checked before anything is written.
  if (auto checked = CheckListEntries(saver.imageList, saver.entryCount); !checked) return checked;
  if (auto checked = CheckTarget(saver); !checked) return checked;
  const LayoutOffsets& layout = saver.layout;
  // The sum is taken in 64 bits so that a large offset cannot wrap round and pass. A field may end
  // exactly at imageLength.
  auto inImage = [&](std::int32_t offset, std::size_t size) {
    return offset >= 0 && std::int64_t{offset} + static_cast<std::int64_t>(size) <=
                              std::int64_t{layout.imageLength};
  };
  if (!inImage(layout.headerRecords, sizeof(HeaderRecords)) ||
      !inImage(layout.descriptionField, kDescriptionFieldSize))
    return std::unexpected("the layout of " + saver.maker + " is damaged");

  auto file = AtomicFile::Create(saver.target, kSaverFileMode);
  if (!file) return CannotWrite(saver.target, file.error());
  if (auto copied = CopyProgramImage(saver, *file); !copied) return copied;
  // Without stored files the list follows the image directly.
  StoredFiles stored{.listOffset = layout.imageLength};
  if (saver.storeFiles == StoreFiles::Yes) {
    auto appended = AppendStoredFiles(saver, *file);
    if (!appended) return std::unexpected(appended.error());
    stored = *appended;
  }
  auto list = ComposeList(saver.imageList, saver.entryCount, stored);
  if (!list) return std::unexpected(list.error());
  // The list has to begin at stored.listOffset, so nothing else may be appended between the last
  // stored file and this write.
  if (auto listed = file->Write(*list); !listed) return CannotWrite(saver.target, listed.error());
  // pwrite leaves the file position alone, so these last two steps change bytes of the image
  // without disturbing what was appended.
  if (auto marked = WriteHeaderRecords(saver, *file, stored.listOffset); !marked) return marked;
  if (auto described = WriteDescription(saver, *file); !described) return described;
  if (auto committed = file->Commit(); !committed)
    return CannotWrite(saver.target, committed.error());
  return {};
}

}  // namespace vistrel
