// The ELF sections that hold the description field and the header records. The section
// attribute needs a string literal, hence the macros; the reader uses the constants.
#pragma once

#define VISTREL_DESCRIPTION_SECTION ".vistrel_description"
#define VISTREL_RECORDS_SECTION ".vistrel_records"

namespace vistrel::internal {

inline constexpr char kDescriptionSection[] = VISTREL_DESCRIPTION_SECTION;
inline constexpr char kRecordsSection[] = VISTREL_RECORDS_SECTION;

}  // namespace vistrel::internal
