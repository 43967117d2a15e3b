// The two regions of the saver file layout inside the executable image. Linked only into
// programs that are Vistrel executables; a generated saver is a copy of them with both
// regions rewritten.
#include "data/internal/image_sections.h"
#include "data/saver_file_layout.h"

namespace vistrel {
namespace {

// The maker's own description.
[[gnu::section(VISTREL_DESCRIPTION_SECTION), gnu::used,
  gnu::retain]] constexpr DescriptionField kDescriptionField = MakeDescriptionField("Vistrel");

// Zero in the maker: no generated-saver marker, no list.
[[gnu::section(VISTREL_RECORDS_SECTION), gnu::used, gnu::retain,
  gnu::aligned(4)]] constexpr HeaderRecords kHeaderRecords{};

}  // namespace
}  // namespace vistrel
