// The ELF sections that hold the description field, the header records and the maker's built-in
// picture. The section attribute and the assembler need string literals, hence the macros; the
// reader uses the constants.
#pragma once

#define VISTREL_DESCRIPTION_SECTION ".vistrel_description"
#define VISTREL_RECORDS_SECTION ".vistrel_records"
#define VISTREL_PICTURE_SECTION ".vistrel_picture"

namespace vistrel::internal {

inline constexpr char kDescriptionSection[] = VISTREL_DESCRIPTION_SECTION;
inline constexpr char kRecordsSection[] = VISTREL_RECORDS_SECTION;
inline constexpr char kPictureSection[] = VISTREL_PICTURE_SECTION;

}  // namespace vistrel::internal
