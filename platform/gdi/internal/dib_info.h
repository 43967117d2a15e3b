// The size of the info at the start of a packed device-independent bitmap.
#pragma once

#include <cstddef>

#include "platform/gdi/gdi.h"

namespace win::internal {

// The number of bytes that the header at the start of a packed DIB and the colour table (or
// BI_BITFIELDS masks) behind it take, as the header itself gives them; at most 256 table
// entries are counted. This is how much of the DIB DecodeDib reads as its info. Only the bytes
// the header's size field covers are looked at (the first 12 for a core header).
std::size_t DibInfoSize(const BITMAPINFOHEADER& header);

}  // namespace win::internal
