#include "data/saver_file_layout.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "data/image_entry.h"
#include "data/internal/image_sections.h"
#include "data/internal/kernel_file.h"
#include "platform/kernel/process.h"
#include "platform/kernel/typed_file.h"

namespace vistrel {

namespace {

using internal::BytesOf;
using internal::kCopyBlockSize;
using internal::KernelFile;

// The run time's code for a failed read of a file it was not asked to check.
constexpr int kReadError = 100;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::string_view kListStart = "\r\n";
constexpr std::string_view kLocationField = ",Location=";

constexpr win::UINT kReadShared = win::OF_READ | win::OF_SHARE_DENY_NONE;
constexpr win::UINT kReadWriteShared = win::OF_READWRITE | win::OF_SHARE_DENY_NONE;

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

static_assert(sizeof(Elf64_Ehdr) == 64 && sizeof(Elf64_Phdr) == 56 && sizeof(Elf64_Shdr) == 64);

std::unexpected<std::string> NotVistrel(const std::string& path, const std::string& why) {
  return std::unexpected("not a Vistrel executable: " + path + ": " + why);
}

// Whether [offset, offset + length) lies inside a file of size bytes.
bool InsideFile(std::uint64_t offset, std::uint64_t length, std::int64_t size) {
  auto fileSize = static_cast<std::uint64_t>(size);
  return offset <= fileSize && length <= fileSize - offset;
}

template <class T>
bool ReadStruct(KernelFile& file, std::uint64_t offset, T& value) {
  return file.ReadAt(static_cast<std::int64_t>(offset),
                     {reinterpret_cast<std::uint8_t*>(&value), sizeof value});
}

// The NUL-terminated name at offset in the section name table, if it ends inside the table.
std::optional<std::string> SectionName(const std::vector<std::uint8_t>& names, std::size_t offset) {
  if (offset >= names.size()) return std::nullopt;
  auto end = std::find(names.begin() + static_cast<std::ptrdiff_t>(offset), names.end(), 0);
  if (end == names.end()) return std::nullopt;
  return std::string(names.begin() + static_cast<std::ptrdiff_t>(offset), end);
}

std::optional<LayoutOffsets>& ProgramLayoutSlot() {
  static std::optional<LayoutOffsets> layout;
  return layout;
}

// Reads a file sequentially through a block buffer.
class ByteReader {
 public:
  explicit ByteReader(KernelFile& file) : file_(file) {}

  // The next byte; nothing at the end of the file or on an error.
  std::optional<std::uint8_t> Next() {
    if (at_ == filled_) {
      auto n = file_.Read(buffer_);
      if (!n || *n == 0) return std::nullopt;
      filled_ = *n;
      at_ = 0;
    }
    return buffer_[at_++];
  }

 private:
  KernelFile& file_;
  std::array<std::uint8_t, kCopyBlockSize> buffer_{};
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

enum class CopyFailure { Reading, Writing };

// Appends source to target in blocks, at most limit bytes; the bytes copied, or what failed.
std::expected<std::int64_t, CopyFailure> CopyBlocks(KernelFile& source, KernelFile& target,
                                                    std::int64_t limit) {
  std::array<std::uint8_t, kCopyBlockSize> block;
  std::int64_t total = 0;
  while (total < limit) {
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), limit - total));
    auto n = source.Read({block.data(), want});
    if (!n) return std::unexpected(CopyFailure::Reading);
    if (*n == 0) break;
    if (!target.Write({block.data(), *n})) return std::unexpected(CopyFailure::Writing);
    total += static_cast<std::int64_t>(*n);
  }
  return total;
}

std::expected<void, std::string> CheckEntryCount(int entryCount) {
  if (entryCount < 0 || entryCount > kMaxEntries)
    return std::unexpected("a list holds at most " + std::to_string(kMaxEntries) + " entries");
  return {};
}

std::unexpected<std::string> CannotWrite(const std::string& target) {
  return std::unexpected("cannot write " + target);
}

}  // namespace

bool HeaderRecords::GeneratedSaver() const {
  return marker == kGeneratedSaverMarker;
}

std::expected<LayoutOffsets, std::string> ReadLayoutOffsets(const std::string& path) {
  auto file = KernelFile::Open(path, kReadShared);
  if (!file) return std::unexpected("not a Vistrel executable: " + file.error());
  auto size = file->Size();
  if (!size) return NotVistrel(path, "its length cannot be read (larger than 2 GiB?)");

  Elf64_Ehdr header;
  if (!ReadStruct(*file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return NotVistrel(path, "no ELF header");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    return NotVistrel(path, "not a 64-bit little-endian ELF file");
  if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr))
    return NotVistrel(path, "no section header table");
  if (header.e_phnum != 0 && header.e_phentsize != sizeof(Elf64_Phdr))
    return NotVistrel(path, "odd program header entries");

  std::uint64_t end = sizeof header;
  auto extend = [&](std::uint64_t offset, std::uint64_t length) {
    if (!InsideFile(offset, length, *size)) return false;
    end = std::max(end, offset + length);
    return true;
  };
  if (!extend(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr)))
    return NotVistrel(path, "program header table outside the file");
  if (!extend(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
    return NotVistrel(path, "section header table outside the file");

  for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ReadStruct(*file, header.e_phoff + i * sizeof segment, segment) ||
        !extend(segment.p_offset, segment.p_filesz))
      return NotVistrel(path, "segment " + std::to_string(i) + " outside the file");
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    Elf64_Shdr& section = sections[i];
    if (!ReadStruct(*file, header.e_shoff + i * sizeof section, section) ||
        (section.sh_type != SHT_NOBITS && !extend(section.sh_offset, section.sh_size)))
      return NotVistrel(path, "section " + std::to_string(i) + " outside the file");
  }
  if (end > static_cast<std::uint64_t>(kMaxOffset)) return NotVistrel(path, "larger than 2 GiB");

  if (header.e_shstrndx >= sections.size() || sections[header.e_shstrndx].sh_type == SHT_NOBITS)
    return NotVistrel(path, "no section name table");
  const Elf64_Shdr& nameTable = sections[header.e_shstrndx];
  std::vector<std::uint8_t> names(nameTable.sh_size);  // inside the file, so below 2 GiB
  if (!file->ReadAt(static_cast<std::int64_t>(nameTable.sh_offset), names))
    return NotVistrel(path, "section name table unreadable");

  std::optional<std::int32_t> description;
  std::optional<std::int32_t> records;
  for (const Elf64_Shdr& section : sections) {
    auto name = SectionName(names, section.sh_name);
    if (!name || section.sh_type == SHT_NOBITS) continue;
    auto offset = static_cast<std::int32_t>(section.sh_offset);  // below end, checked above
    if (*name == internal::kDescriptionSection && !description) {
      if (section.sh_size != kDescriptionFieldSize)
        return NotVistrel(path, "description section of odd size");
      description = offset;
    } else if (*name == internal::kRecordsSection && !records) {
      if (section.sh_size != sizeof(HeaderRecords) || offset % 4 != 0)
        return NotVistrel(path, "header records section of odd size or place");
      records = offset;
    }
  }
  if (!description || !records)
    return NotVistrel(path, "it has no description field and header records");
  return LayoutOffsets{static_cast<std::int32_t>(end), *description, *records};
}

const LayoutOffsets& ProgramLayout() {
  std::optional<LayoutOffsets>& layout = ProgramLayoutSlot();
  if (!layout) {
    auto read = ReadLayoutOffsets(AppState().programFile);
    if (!read) platform::RunTimeError(kReadError, read.error());
    layout = *read;
  }
  return *layout;
}

void SetProgramLayout(std::optional<LayoutOffsets> layout) {
  ProgramLayoutSlot() = layout;
}

std::expected<HeaderRecords, std::string> ReadHeaderRecords(const std::string& path,
                                                            const LayoutOffsets& layout) {
  auto file = platform::RecordFile::Open(path, platform::FileAccess::ReadOnly);
  if (!file) return std::unexpected(file.error());
  auto failed = std::unexpected(path + ": cannot read the header records");
  if (layout.headerRecords < 0 || layout.headerRecords % 4 != 0 ||
      !file->Seek(layout.headerRecords / 4))
    return failed;
  std::array<std::int32_t, 4> values;
  for (std::int32_t& value : values) {
    auto record = file->Read();
    if (!record) return failed;
    value = *record;
  }
  return HeaderRecords{values[0], values[1], values[2], values[3]};
}

std::expected<std::string, std::string> ReadDescription(const std::string& path,
                                                        const LayoutOffsets& layout) {
  auto file = platform::ByteFile::Open(path, platform::FileAccess::ReadOnly);
  if (!file) return std::unexpected(file.error());
  std::int64_t start = std::int64_t{layout.descriptionField} + 1 + kDescriptionPrefix.size();
  if (layout.descriptionField < 0 || !file->Seek(start))
    return std::unexpected(path + ": cannot read the description");
  std::string description;
  bool ended = false;
  for (std::size_t i = 0; i < kMaxDescriptionLength; ++i) {
    auto byte = file->Read();
    if (!byte) return std::unexpected(path + ": cannot read the description");
    ended = ended || *byte == 0;
    if (!ended) description += static_cast<char>(*byte);
  }
  return description;
}

std::expected<StoredList, std::string> ReadStoredList(const std::string& path,
                                                      std::int32_t listOffset) {
  auto file = KernelFile::Open(path, kReadShared);
  if (!file) return std::unexpected(file.error());
  StoredList list;
  // The two bytes at listOffset are the carriage return and line feed that start the list.
  if (listOffset < 0 ||
      !file->Seek(std::int64_t{listOffset} + static_cast<std::int64_t>(kListStart.size())))
    return list;
  ByteReader reader(*file);
  int counter = 1;
  std::string line;
  while (counter <= kMaxEntries) {
    auto byte = reader.Next();
    if (!byte) break;
    if (*byte != kCarriageReturn) {
      if (line.size() < kMaxEntryLength) line += static_cast<char>(*byte);
      continue;
    }
    bool more = reader.Next().has_value();  // the line feed, whatever that byte is
    list.imageList[counter++] = std::move(line);
    line.clear();
    if (!more) break;
  }
  list.entryCount = static_cast<std::int16_t>(counter - 1);
  return list;
}

void ReadHeaderRecords() {
  AppStateRecord& app = AppState();
  auto records = ReadHeaderRecords(app.programFile, ProgramLayout());
  if (!records) platform::RunTimeError(kReadError, records.error());
  app.generatedSaver = records->GeneratedSaver();
  app.listOffset = records->listOffset;
}

void ReadDescription() {
  AppStateRecord& app = AppState();
  auto description = ReadDescription(app.programFile, ProgramLayout());
  if (!description) platform::RunTimeError(kReadError, description.error());
  app.saverDescription = std::move(*description);
}

void ReadStoredList() {
  AppStateRecord& app = AppState();
  if (!app.generatedSaver) return;
  auto list = ReadStoredList(app.programFile, app.listOffset);
  if (!list) platform::RunTimeError(kReadError, list.error());
  app.imageList = std::move(list->imageList);
  app.entryCount = list->entryCount;
  app.nextEntry = 1;
}

std::expected<void, std::string> CopyProgramImage(const std::string& maker,
                                                  std::int32_t imageLength,
                                                  const std::string& target) {
  auto source = KernelFile::Open(maker, kReadShared);
  if (!source) return std::unexpected("cannot read " + source.error());
  auto copy = KernelFile::Open(target, win::OF_CREATE | kReadWriteShared);
  if (!copy) return std::unexpected("cannot create " + copy.error());
  auto copied = CopyBlocks(*source, *copy, imageLength);
  if (!copied)
    return copied.error() == CopyFailure::Reading ? std::unexpected("cannot read " + maker)
                                                  : CannotWrite(target);
  if (*copied != imageLength)
    return std::unexpected(maker + " is shorter than its executable image");
  return {};
}

std::expected<StoredFiles, std::string> AppendStoredFiles(const std::string& target,
                                                          const ImageList& list, int entryCount) {
  if (auto checked = CheckEntryCount(entryCount); !checked) return std::unexpected(checked.error());
  auto copy = KernelFile::Open(target, kReadWriteShared);
  if (!copy) return std::unexpected("cannot write " + copy.error());
  auto end = copy->Size();
  if (!end) return CannotWrite(target);
  StoredFiles stored;
  std::int64_t storedOffset = *end;
  for (int i = 1; i <= entryCount; ++i) {
    std::string path = EntryPath(list[i]);
    stored.locations[i] = static_cast<std::int32_t>(storedOffset);
    auto source = KernelFile::Open(path, kReadShared);
    if (!source) return std::unexpected("cannot read stored file " + source.error());
    auto copied = CopyBlocks(*source, *copy, kMaxOffset - storedOffset + 1);
    if (!copied) {
      if (copied.error() == CopyFailure::Reading)
        return std::unexpected("cannot read stored file " + path);
      return CannotWrite(target);
    }
    storedOffset += *copied;
    // File offsets are 32-bit: the list must begin at or below 2 GiB - 1.
    if (storedOffset > kMaxOffset)
      return std::unexpected("the stored files do not fit in 2 GiB: " + path);
  }
  stored.listOffset = static_cast<std::int32_t>(storedOffset);
  return stored;
}

std::expected<void, std::string> AppendList(const std::string& target, const ImageList& list,
                                            int entryCount, const StoredFiles& stored) {
  if (auto checked = CheckEntryCount(entryCount); !checked) return checked;
  std::string text(kListStart);
  for (int i = 1; i <= entryCount; ++i) {
    const ImageEntry& entry = list[i];
    if (entry.find_first_of("\r\n") != std::string::npos)
      return std::unexpected("entry " + std::to_string(i) + " holds a line break");
    // The line as it is written must read back whole.
    std::string line = entry + std::string(kLocationField) + std::to_string(stored.locations[i]);
    if (line.size() > kMaxEntryLength)
      return std::unexpected("entry " + std::to_string(i) + " with its location is " +
                             std::to_string(line.size()) + " characters long, more than " +
                             std::to_string(kMaxEntryLength));
    text += line;
    text += kListStart;
  }
  auto copy = KernelFile::Open(target, kReadWriteShared);
  if (!copy) return std::unexpected("cannot write " + copy.error());
  auto end = copy->Size();
  if (!end || *end != stored.listOffset)
    return std::unexpected(target + ": the list must begin at the end of the stored files");
  if (!copy->Write(BytesOf(text))) return CannotWrite(target);
  return {};
}

std::expected<void, std::string> WriteHeaderRecords(const std::string& target,
                                                    const LayoutOffsets& layout,
                                                    std::int32_t listOffset) {
  auto file = platform::RecordFile::Open(target, platform::FileAccess::ReadWrite);
  if (!file) return std::unexpected("cannot write " + file.error());
  if (layout.headerRecords < 0 || layout.headerRecords % 4 != 0 ||
      !file->Seek(layout.headerRecords / 4))
    return CannotWrite(target);
  for (std::int32_t record : {0, kGeneratedSaverMarker, 0, listOffset}) {
    if (!file->Write(record)) return CannotWrite(target);
  }
  return {};
}

std::expected<void, std::string> WriteDescription(const std::string& target,
                                                  const LayoutOffsets& layout,
                                                  std::string_view description) {
  auto file = platform::ByteFile::Open(target, platform::FileAccess::ReadWrite);
  if (!file) return std::unexpected("cannot write " + file.error());
  if (layout.descriptionField < 0 || !file->Seek(layout.descriptionField))
    return CannotWrite(target);
  DescriptionField field = MakeDescriptionField(description);
  // The length byte and the characters, then the zeros that close the entry; bytes behind them
  // keep what the copied image held.
  std::size_t length = 1 + field[0] + kDescriptionZeros;
  for (std::size_t i = 0; i < length; ++i) {
    if (!file->Write(field[i])) return CannotWrite(target);
  }
  return {};
}

std::expected<void, std::string> WriteSaverFile(const NewSaverFile& saver) {
  // Checked before anything is written.
  if (auto checked = CheckEntryCount(saver.entryCount); !checked) return checked;
  if (auto copied = CopyProgramImage(saver.maker, saver.layout.imageLength, saver.target); !copied)
    return copied;
  StoredFiles stored{.listOffset = saver.layout.imageLength};
  if (saver.storeFiles == StoreFiles::Yes) {
    auto appended = AppendStoredFiles(saver.target, saver.imageList, saver.entryCount);
    if (!appended) return std::unexpected(appended.error());
    stored = *appended;
  }
  if (auto listed = AppendList(saver.target, saver.imageList, saver.entryCount, stored); !listed)
    return listed;
  if (auto marked = WriteHeaderRecords(saver.target, saver.layout, stored.listOffset); !marked)
    return marked;
  return WriteDescription(saver.target, saver.layout, saver.description);
}

}  // namespace vistrel
