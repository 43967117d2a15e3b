// The saver file layout: what a Vistrel executable carries about itself inside its own file.
//
// In file order: the executable image (the ELF file as its headers describe it), holding the
// description field and the header records; in a generated saver then the stored files of the
// entries, one after the other, and the appended list ("\r\n", then one line per entry: its text,
// ",Location=", its location in decimal, "\r\n"). The maker's built-in picture lies inside
// the image, in a section that strip keeps; a generated saver copies it with the image.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.h"

namespace vistrel {

// Where an executable keeps its regions; each build fixes its own values.
struct LayoutOffsets {
  std::int32_t imageLength = 0;           // length of the executable image
  std::int32_t descriptionField = 0;      // file offset of the description field
  std::int32_t headerRecords = 0;         // file offset of the header records, a multiple of 4
  std::int32_t builtInPicture = 0;        // file offset of the built-in picture
  std::int32_t builtInPictureLength = 0;  // 0 in an executable that carries none
};

// Reads the offsets from the ELF headers of path (data/executable_image.h): the image is the
// executable as its headers describe it; the two regions are the sections ".vistrel_description"
// (56 bytes) and ".vistrel_records" (16 bytes); the built-in picture is the section
// ".vistrel_picture", which only the maker links. Nothing outside the file is read.
std::expected<LayoutOffsets, std::string> ReadLayoutOffsets(const std::string& path);

// The layout of the running executable, read at start by ReadHeaderRecords (or from
// AppState().programFile on first use, where nothing read it at start: then a file that is not
// a Vistrel executable ends the program with a run-time error).
const LayoutOffsets& ProgramLayout();
// Tests: use these offsets instead; nothing reads them from the file again on next use.
void SetProgramLayout(std::optional<LayoutOffsets> layout);

// ---- Regions ---------------------------------------------------------------------------------

// Header records: four little-endian 32-bit integers, in the zero padding of the image.
struct HeaderRecords {
  std::int32_t reserved0 = 0;
  std::int32_t marker = 0;  // kGeneratedSaverMarker in a generated saver
  std::int32_t reserved2 = 0;
  std::int32_t listOffset = 0;  // file offset of the appended list

  bool GeneratedSaver() const;
};
static_assert(sizeof(HeaderRecords) == 16 && offsetof(HeaderRecords, marker) == 4 &&
              offsetof(HeaderRecords, listOffset) == 12);
inline constexpr std::int32_t kGeneratedSaverMarker = 2;

// Description field: a length byte L, then L characters "SCRNSAVE " + description, then zeros
// (the module description entry of the executable header, closed by 16 zero bytes).
inline constexpr std::size_t kDescriptionFieldSize = 56;
inline constexpr std::string_view kDescriptionPrefix = "SCRNSAVE ";
inline constexpr std::size_t kMaxDescriptionLength = 30;
inline constexpr std::size_t kDescriptionZeros = 16;
using DescriptionField = std::array<std::uint8_t, kDescriptionFieldSize>;
static_assert(1 + kDescriptionPrefix.size() + kMaxDescriptionLength + kDescriptionZeros ==
              kDescriptionFieldSize);

// The description as it is written: its first 30 characters.
constexpr std::string_view CutDescription(std::string_view description) {
  return description.substr(0, std::min(description.size(), kMaxDescriptionLength));
}

// The field holding description (cut to 30 characters), zeros behind it.
constexpr DescriptionField MakeDescriptionField(std::string_view description) {
  description = CutDescription(description);
  DescriptionField field{};
  field[0] = static_cast<std::uint8_t>(kDescriptionPrefix.size() + description.size());
  std::size_t at = 1;
  for (char c : kDescriptionPrefix)
    field[at++] = static_cast<std::uint8_t>(c);
  for (char c : description)
    field[at++] = static_cast<std::uint8_t>(c);
  return field;
}

// ---- Reading ---------------------------------------------------------------------------------

// The header records of the file at path.
std::expected<HeaderRecords, std::string> ReadHeaderRecords(const std::string& path,
                                                            const LayoutOffsets& layout);
// The description: the 30 bytes after "SCRNSAVE " up to the first zero byte.
std::expected<std::string, std::string> ReadDescription(const std::string& path,
                                                        const LayoutOffsets& layout);

struct StoredList {
  ImageList imageList;
  std::int16_t entryCount = 0;
};
// The list appended at listOffset: the two bytes at listOffset are skipped, then each line ended
// by a carriage return becomes an entry (the byte after the carriage return is dropped, lines are
// cut to 255 characters, text after the last carriage return is no entry). Reading stops after
// 50 entries. A listOffset outside the file gives an empty list; only a file that cannot be
// opened is an error.
std::expected<StoredList, std::string> ReadStoredList(const std::string& path,
                                                      std::int32_t listOffset);
// The list of a generated saver of fileSize bytes, as its header records place it: the error
// says when the list offset does not lie between the image's end and the file's, or the list
// cannot be read.
std::expected<StoredList, std::string> ReadGeneratedList(const std::string& path,
                                                         const LayoutOffsets& layout,
                                                         const HeaderRecords& records,
                                                         std::int64_t fileSize);

// Why the running executable could not be read: the run-time error code and what failed.
struct OwnFileError {
  int code = 0;
  std::string what;
};

// The same on the running executable (AppState().programFile with ProgramLayout()), into
// AppState: generatedSaver and listOffset (the layout is read first); saverDescription;
// imageList, entryCount and nextEntry (only for a generated saver). An own file that cannot be
// opened or read is the run-time input/output error that ends the program.
std::expected<void, OwnFileError> ReadHeaderRecords();
std::expected<void, OwnFileError> ReadDescription();
std::expected<void, OwnFileError> ReadStoredList();

// ---- Writing (maker/saver_writer.h writes whole savers) ---------------------------------------

// Each entry's location (1 to entryCount; 0 when not stored) and where the list begins.
struct StoredFiles {
  std::array<std::int32_t, kMaxEntries + 1> locations{};
  std::int32_t listOffset = 0;
};

// The records of a generated saver whose list begins at listOffset: 0, 2, 0, listOffset.
constexpr HeaderRecords MakeHeaderRecords(std::int32_t listOffset) {
  return HeaderRecords{0, kGeneratedSaverMarker, 0, listOffset};
}

// Whether entries 1 to entryCount can be listed: at most 50, none holding a line break, none
// too long for its line to read back whole (255 characters) even with location 0.
std::expected<void, std::string> CheckListEntries(const ImageList& list, int entryCount);
// The appended list of entries 1 to entryCount (checked): "\r\n", then for each entry its text,
// ",Location=", its location in decimal and "\r\n". An entry whose line with its location would
// be longer than 255 characters is refused: it would not read back whole.
std::expected<std::string, std::string> ComposeList(const ImageList& list, int entryCount,
                                                    const StoredFiles& stored);

}  // namespace vistrel
