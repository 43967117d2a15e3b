// The two fields of the setup program vistrset.exe that the maker patches so that it installs
// the saver saved last: the saver's file name and its description, each padded with blanks to
// its width, with no length byte and no closing zero. Each field is an ELF section of its own,
// where the maker finds it through the setup program's section headers. The section attribute
// needs a string literal, hence the macros; readers use the constants.
#pragma once

#include <cstddef>

#define VISTRSET_NAME_SECTION ".vistrset_name"
#define VISTRSET_DESCRIPTION_SECTION ".vistrset_description"

namespace vistrel {

inline constexpr char kSetupNameSection[] = VISTRSET_NAME_SECTION;
inline constexpr char kSetupDescriptionSection[] = VISTRSET_DESCRIPTION_SECTION;
inline constexpr std::size_t kSetupNameWidth = 12;
inline constexpr std::size_t kSetupDescriptionWidth = 52;
inline constexpr char kSetupPadding = ' ';

}  // namespace vistrel
