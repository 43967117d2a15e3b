// Bitmaps the program carries as resources, in the form of BMP files.
#include <cstring>
#include <vector>

#include "platform/gdi/internal/dib_info.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"

namespace win {

HBITMAP LoadBitmap(HINSTANCE, const char* name) {
  // An integer resource id is a small number in a pointer's place, not text, so it must not reach
  // the lookup by name.
  if (!name || IS_INTRESOURCE(name)) return HBITMAP{};
  std::optional<std::string_view> file =
      platform::FindResource(platform::ResourceType::Bitmap, name);
  constexpr std::size_t kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  if (!file || file->size() < kHeaders) return HBITMAP{};
  BITMAPFILEHEADER fileHeader;
  std::memcpy(&fileHeader, file->data(), sizeof fileHeader);
  // The two characters "BM" open a BMP file. Bounding bfOffBits on both sides keeps the
  // subtractions below from wrapping and the copy inside the file.
  if (fileHeader.bfType != 0x4D42 || fileHeader.bfOffBits < kHeaders ||
      fileHeader.bfOffBits > file->size()) {
    return HBITMAP{};
  }
  // The information header and its colour table, copied so that their fields are aligned.
  std::size_t infoAt = sizeof(BITMAPFILEHEADER), infoBytes = fileHeader.bfOffBits - infoAt;
  // Rounded up to whole 32-bit words: 41 bytes take 11 words.
  std::vector<std::uint32_t> info((infoBytes + 3) / 4);
  std::memcpy(info.data(), file->data() + infoAt, infoBytes);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
  // The header's own account of its size and colour table must fit in the bytes before the pixels,
  // or CreateDIBitmap would read past info.
  if (header->biSize < sizeof(BITMAPINFOHEADER) || internal::DibInfoSize(*header) > infoBytes) {
    return HBITMAP{};
  }
  HDC screen = GetDC(HWND{});
  HBITMAP bitmap = CreateDIBitmap(screen, header, CBM_INIT, file->data() + fileHeader.bfOffBits,
                                  reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS,
                                  static_cast<DWORD>(file->size() - fileHeader.bfOffBits));
  ReleaseDC(HWND{}, screen);
  return bitmap;
}

}  // namespace win
