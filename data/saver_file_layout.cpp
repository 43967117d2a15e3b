#include "data/saver_file_layout.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "data/executable_image.h"
#include "data/internal/image_sections.h"
#include "data/internal/kernel_file.h"
#include "platform/kernel/process.h"
#include "platform/kernel/typed_file.h"

namespace vistrel {

namespace {

using internal::kCopyBlockSize;
using internal::KernelFile;

// The run time's code for a failed read of a file it was not asked to check.
constexpr int kReadError = 100;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::string_view kListStart = "\r\n";
constexpr std::string_view kLocationField = ",Location=";

std::unexpected<std::string> NotVistrel(const std::string& path, const std::string& why) {
  return std::unexpected("not a Vistrel executable: " + path + ": " + why);
}

// The one cached layout of the process. Empty means not read yet, so passing nullopt to
// SetProgramLayout makes the next use read the program file again.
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
    // Both counters start at 0, so the first call fills the buffer too. The file position runs
    // ahead of the bytes handed out, by up to one block.
    if (at_ == filled_) {
      auto n = file_.Read(buffer_);
      if (!n || *n == 0) return std::nullopt;
      filled_ = *n;
      at_ = 0;
    }
    return buffer_[at_++];
  }

 private:
  // Held by reference: the file must outlive the reader.
  KernelFile& file_;
  std::array<std::uint8_t, kCopyBlockSize> buffer_{};
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

}  // namespace

bool HeaderRecords::GeneratedSaver() const {
  return marker == kGeneratedSaverMarker;
}

std::expected<LayoutOffsets, std::string> ReadLayoutOffsets(const std::string& path) {
  auto image = ReadExecutableImage(path);
  if (!image) return std::unexpected("not a Vistrel executable: " + image.error());
  const ExecutableSection* description = image->Find(internal::kDescriptionSection);
  const ExecutableSection* records = image->Find(internal::kRecordsSection);
  if (!description || !records)
    return NotVistrel(path, "it has no description field and header records");
  if (description->size != static_cast<std::int32_t>(kDescriptionFieldSize))
    return NotVistrel(path, "description section of odd size");
  if (records->size != static_cast<std::int32_t>(sizeof(HeaderRecords)) || records->offset % 4 != 0)
    return NotVistrel(path, "header records section of odd size or place");
  LayoutOffsets layout{image->length, description->offset, records->offset};
  if (const ExecutableSection* picture = image->Find(internal::kPictureSection)) {
    layout.builtInPicture = picture->offset;
    layout.builtInPictureLength = picture->size;
  }
  return layout;
}

const LayoutOffsets& ProgramLayout() {
  std::optional<LayoutOffsets>& layout = ProgramLayoutSlot();
  if (!layout) {
    auto read = ReadLayoutOffsets(AppState().programFile);
    // This ends the program, so the dereference below is reached only with a value.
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
  // The seek counts records of four bytes: a byte offset of 4096 is record 1024.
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
  // Skips the length byte and the nine prefix characters: a field at 1000 has its text at 1010.
  // The length byte itself is not consulted; the first zero byte ends the text.
  std::int64_t start = std::int64_t{layout.descriptionField} + 1 + kDescriptionPrefix.size();
  if (layout.descriptionField < 0 || !file->Seek(start))
    return std::unexpected(path + ": cannot read the description");
  std::string description;
  bool ended = false;
  for (std::size_t i = 0; i < kMaxDescriptionLength; ++i) {
    auto byte = file->Read();
    if (!byte) return std::unexpected(path + ": cannot read the description");
    // After the first zero the remaining bytes are still read but dropped, so a file that ends
    // within the 30 bytes is an error even for a short description.
    ended = ended || *byte == 0;
    if (!ended) description += static_cast<char>(*byte);
  }
  return description;
}

std::expected<StoredList, std::string> ReadStoredList(const std::string& path,
                                                      std::int32_t listOffset) {
  auto file = KernelFile::Open(path, win::OF_READ | win::OF_SHARE_DENY_NONE);
  if (!file) return std::unexpected(file.error());
  StoredList list;
  // The two bytes at listOffset are the carriage return and line feed that start the list.
  if (listOffset < 0 ||
      !file->Seek(std::int64_t{listOffset} + static_cast<std::int64_t>(kListStart.size())))
    return list;
  ByteReader reader(*file);
  int counter = 1;
  std::string line;
  // counter is the slot to fill next; slot 0 of the list stays unused.
  while (counter <= kMaxEntries) {
    auto byte = reader.Next();
    // The end of the file and a read error both stop here. The entries gathered so far are
    // returned and an unfinished line is dropped.
    if (!byte) break;
    if (*byte != kCarriageReturn) {
      // Characters past the limit are dropped, but the scan goes on to the carriage return, so the
      // next entry still starts in the right place.
      if (line.size() < kMaxEntryLength) line += static_cast<char>(*byte);
      continue;
    }
    bool more = reader.Next().has_value();  // the line feed, whatever that byte is
    list.imageList[counter++] = std::move(line);
    // A moved-from string has no specified content, so it is emptied before the next line.
    line.clear();
    if (!more) break;
  }
  // Three lines leave counter at 4, hence a count of 3.
  list.entryCount = static_cast<std::int16_t>(counter - 1);
  return list;
}

std::expected<StoredList, std::string> ReadGeneratedList(const std::string& path,
                                                         const LayoutOffsets& layout,
                                                         const HeaderRecords& records,
                                                         std::int64_t fileSize) {
  std::int64_t listOffset = records.listOffset;
  if (listOffset < layout.imageLength || listOffset + 2 > fileSize)
    return std::unexpected("the list offset " + std::to_string(listOffset) +
                           " lies outside the file");
  return ReadStoredList(path, records.listOffset);
}

std::expected<void, OwnFileError> ReadHeaderRecords() {
  AppStateRecord& app = AppState();
  // The layout is read here, first of all: a later ProgramLayout finds it.
  if (!ProgramLayoutSlot()) {
    auto layout = ReadLayoutOffsets(app.programFile);
    // The failure goes back to the caller, whereas leaving the first read to ProgramLayout would
    // end the program.
    if (!layout) return std::unexpected(OwnFileError{kReadError, layout.error()});
    ProgramLayoutSlot() = *layout;
  }
  auto records = ReadHeaderRecords(app.programFile, ProgramLayout());
  if (!records) return std::unexpected(OwnFileError{kReadError, records.error()});
  app.generatedSaver = records->GeneratedSaver();
  app.listOffset = records->listOffset;
  return {};
}

std::expected<void, OwnFileError> ReadDescription() {
  AppStateRecord& app = AppState();
  auto description = ReadDescription(app.programFile, ProgramLayout());
  if (!description) return std::unexpected(OwnFileError{kReadError, description.error()});
  app.saverDescription = std::move(*description);
  return {};
}

std::expected<void, OwnFileError> ReadStoredList() {
  AppStateRecord& app = AppState();
  // Without the generated-saver marker listOffset points to no list, so the list in AppState stays
  // as it is.
  if (!app.generatedSaver) return {};
  auto list = ReadStoredList(app.programFile, app.listOffset);
  if (!list) return std::unexpected(OwnFileError{kReadError, list.error()});
  app.imageList = std::move(list->imageList);
  app.entryCount = list->entryCount;
  app.nextEntry = 1;
  return {};
}

namespace {

// The line written for an entry: its text, ",Location=" and its location in decimal.
std::string ListLine(const ImageEntry& entry, std::int32_t location) {
  return entry + std::string(kLocationField) + std::to_string(location);
}

std::unexpected<std::string> TooLong(int index, std::size_t length) {
  return std::unexpected("entry " + std::to_string(index) + " with its location is " +
                         std::to_string(length) + " characters long, more than " +
                         std::to_string(kMaxEntryLength));
}

}  // namespace

std::expected<void, std::string> CheckListEntries(const ImageList& list, int entryCount) {
  // Tested before the loop, which uses entryCount as its bound for indexing list. Zero entries
  // pass.
  if (entryCount < 0 || entryCount > kMaxEntries)
    return std::unexpected("a list holds at most " + std::to_string(kMaxEntries) + " entries");
  for (int i = 1; i <= entryCount; ++i) {
    const ImageEntry& entry = list[i];
    // The reader ends a line at a carriage return, so one inside an entry would split it in two.
    if (entry.find_first_of("\r\n") != std::string::npos)
      return std::unexpected("entry " + std::to_string(i) + " holds a line break");
    // The shortest line it can get, with location 0: longer than that never reads back whole.
    if (std::size_t length = ListLine(entry, 0).size(); length > kMaxEntryLength)
      return TooLong(i, length);
  }
  return {};
}

std::expected<std::string, std::string> ComposeList(const ImageList& list, int entryCount,
                                                    const StoredFiles& stored) {
  std::string text(kListStart);
  for (int i = 1; i <= entryCount; ++i) {
    // The line as it is written must read back whole.
    std::string line = ListLine(list[i], stored.locations[i]);
    // The digits of the real location count here. An entry of 244 characters passes
    // CheckListEntries, as 244 + 10 + 1 = 255, but with a seven-digit location its line has 261
    // characters and is refused.
    if (line.size() > kMaxEntryLength) return TooLong(i, line.size());
    text += line;
    // The reader ends the entry at the carriage return and drops the line feed. With no entries
    // the text is just the opening pair.
    text += kListStart;
  }
  return text;
}

}  // namespace vistrel
