// DIBs of any content: a header, its colour table and pixel rows in one run of bytes. Decoding
// never reads past either part, and a picture that decodes has all its pixels.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/internal/dib_decoder.h"
#include "tests/platform/gdi/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vistrel_test::PackedDib dib = vistrel_test::SplitPackedDib({data, size});
  auto surface = win::internal::DecodeDib(dib.info, dib.bits, vistrel_test::kFuzzMaxPixels);
  if (surface && surface->pixels.size() != std::size_t(surface->width) * surface->height)
    std::abort();
  return 0;
}
