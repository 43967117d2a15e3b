#include "engine/picture_loading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "data/image_entry.h"
#include "data/picture_limits.h"
#include "data/saver_file_layout.h"
#include "engine/display_state.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr win::WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr std::int64_t kFileHeaderSize = sizeof(win::BITMAPFILEHEADER);
constexpr std::int64_t kInfoHeaderSize = sizeof(win::BITMAPINFOHEADER);
constexpr std::int64_t kMasksSize = 12;  // BI_BITFIELDS masks behind a 40-byte header
constexpr std::uint32_t kReadChunk = 16384;
// Generous bounds of a run-length code: twice the two bytes per pixel of one-pixel runs, twice
// the line end of each row, and slack for the end of the picture.
constexpr std::int64_t kRunBytesPerPixel = 4;
constexpr std::int64_t kRunBytesPerRow = 4;
constexpr std::int64_t kRunBytesAtEnd = 16;
constexpr std::int32_t kMaxColors = 256;
constexpr std::int32_t kCompressed = 3;
constexpr win::DWORD kLogPaletteSize = 2000;

// The picture file, closed when loading is done with it, whichever way it ends.
class PictureFile {
 public:
  explicit PictureFile(const std::string& name) {
    win::OFSTRUCT info;
    file_ = win::OpenFile(name.c_str(), &info, win::OF_READ | win::OF_SHARE_DENY_NONE);
  }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() {
    if (file_) win::_lclose(file_);
  }

  explicit operator bool() const { return static_cast<bool>(file_); }
  win::HFILE handle() const { return file_; }

 private:
  win::HFILE file_;
};

// A locked global block that is freed when it goes, unless it was handed over.
class LockedBlock {
 public:
  explicit LockedBlock(std::int64_t size) : size_(size) {
    handle_ =
        win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, static_cast<win::DWORD>(size));
    if (handle_) bytes_ = static_cast<std::uint8_t*>(win::GlobalLock(handle_));
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  LockedBlock(LockedBlock&& other) noexcept
      : handle_(std::exchange(other.handle_, {})),
        bytes_(std::exchange(other.bytes_, nullptr)),
        size_(other.size_) {}
  LockedBlock& operator=(LockedBlock&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~LockedBlock() {
    if (bytes_) win::GlobalUnlock(handle_);
    if (handle_) win::GlobalFree(handle_);
  }

  // Whether the block exists and is locked.
  explicit operator bool() const { return bytes_ != nullptr; }
  std::uint8_t* bytes() const { return bytes_; }
  std::int64_t size() const { return size_; }
  // The block stays locked and is the caller's from now on.
  win::HGLOBAL Release() {
    bytes_ = nullptr;
    return std::exchange(handle_, {});
  }

 private:
  win::HGLOBAL handle_;
  std::uint8_t* bytes_ = nullptr;
  std::int64_t size_ = 0;
};

// Where in the file the picture's bytes lie.
struct PictureSpan {
  std::int64_t start = 0;
  std::int64_t length = 0;
};

std::optional<PictureSpan> FindPicture(win::HFILE file, std::int32_t location) {
  std::int64_t fileSize = win::_llseek(file, 0, win::FILE_END);
  if (fileSize < 0) return std::nullopt;
  if (location > 0) {
    // The location and the end come from the saver's own list: a damaged list must not make the
    // picture reach outside the file.
    std::int64_t end = StoredFileEnd();
    if (location > fileSize || end < location) return std::nullopt;
    return PictureSpan{location, std::min(end, fileSize) - location};
  }
  if (AppState().builtInPicture) {
    const LayoutOffsets& layout = ProgramLayout();
    return PictureSpan{layout.builtInPicture, layout.builtInPictureLength};
  }
  return PictureSpan{0, fileSize};
}

// The number of colour table entries the header asks for, before any clamping.
std::int64_t TableEntries(const win::BITMAPINFOHEADER& header) {
  if (header.biClrUsed != 0) return header.biClrUsed;
  switch (header.biBitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

// Where the colour table starts: behind the header, and behind the masks of a 40-byte header
// with BI_BITFIELDS.
std::int64_t TableOffset(const win::BITMAPINFOHEADER& header) {
  bool masks = header.biSize == kInfoHeaderSize && header.biCompression == win::BI_BITFIELDS;
  return std::int64_t{header.biSize} + (masks ? kMasksSize : 0);
}

// At most 200,000 pixels, counted without overflow, and sides the engine's 16-bit coordinates
// can hold.
PictureSize SizeOf(const win::BITMAPINFOHEADER& header) {
  auto magnitude = [](win::LONG v) { return v < 0 ? -std::int64_t{v} : std::int64_t{v}; };
  std::int64_t width = magnitude(header.biWidth), height = magnitude(header.biHeight);
  if (width * height > kMaxPicturePixels) return PictureSize::TooManyPixels;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return PictureSize::SideTooLong;
  return PictureSize::Fits;
}

bool Fits(const win::BITMAPINFOHEADER& header) {
  return SizeOf(header) == PictureSize::Fits;
}

bool RowsCanBeTurned(const win::BITMAPINFOHEADER& header) {
  if (header.biCompression != win::BI_RGB && header.biCompression != win::BI_BITFIELDS) {
    return false;
  }
  switch (header.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

std::int64_t RowBytes(const win::BITMAPINFOHEADER& header) {
  return (std::int64_t{header.biWidth} * header.biBitCount + 31) / 32 * 4;
}

// The bytes of pixel data the header asks for: the rows of an uncompressed picture; for a
// compressed one the bound of a run-length code of its pixels (the file may end before). A
// picture over the limit is never drawn and needs none, nor does one of more than 32 bits per
// pixel, which no bitmap is made of.
std::int64_t PixelBytes(const win::BITMAPINFOHEADER& header) {
  if (!Fits(header) || header.biBitCount > 32) return 0;
  std::int64_t width = header.biWidth;
  std::int64_t rows = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
  if (header.biCompression == win::BI_RGB || header.biCompression == win::BI_BITFIELDS) {
    return RowBytes(header) * rows;
  }
  return (kRunBytesPerPixel * width + kRunBytesPerRow) * rows + kRunBytesAtEnd;
}

// Reads count bytes into bytes in chunks; a file that ends early leaves the rest as it was.
void ReadChunks(win::HFILE file, std::uint8_t* bytes, std::int64_t count) {
  for (std::int64_t offset = 0; offset < count; offset += kReadChunk) {
    auto chunk = static_cast<win::UINT>(std::min<std::int64_t>(kReadChunk, count - offset));
    if (win::_lread(file, bytes + offset, chunk) != chunk) return;
  }
}

// Turns the rows of a top-down picture into bottom-up order, so that the rest of the engine
// sees an ordinary picture. A file that ends early gets a block of the picture's full size, its
// missing rows zero, as a bottom-up file that ends early has.
bool TurnTopDownRows(LockedBlock& block, std::int64_t headerSize) {
  auto* header = reinterpret_cast<win::BITMAPINFOHEADER*>(block.bytes());
  std::int64_t rows = -std::int64_t{header->biHeight};
  header->biHeight = static_cast<win::LONG>(rows);
  std::int64_t stride = RowBytes(*header);
  std::int64_t needed = headerSize + rows * stride;
  if (needed > block.size()) {
    LockedBlock whole(needed);
    if (!whole) return false;
    std::memcpy(whole.bytes(), block.bytes(), static_cast<std::size_t>(block.size()));
    block = std::move(whole);
  }
  std::uint8_t* pixels = block.bytes() + headerSize;
  for (std::int64_t row = 0; row < rows / 2; ++row) {
    std::swap_ranges(pixels + row * stride, pixels + (row + 1) * stride,
                     pixels + (rows - 1 - row) * stride);
  }
  return true;
}

void FillLogPalette(const std::uint8_t* table, std::int32_t colorCount) {
  LoadedPicture& picture = DisplayEngine().picture;
  if (!picture.logPalette) {
    picture.logPalette = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, kLogPaletteSize);
  }
  auto* logPalette = static_cast<win::LOGPALETTE*>(win::GlobalLock(picture.logPalette));
  if (!logPalette) return;
  logPalette->palVersion = 0x300;
  logPalette->palNumEntries = static_cast<win::WORD>(colorCount);
  for (std::int32_t i = 0; i < colorCount; ++i) {
    win::RGBQUAD quad;
    std::memcpy(&quad, table + 4 * i, sizeof quad);
    win::PALETTEENTRY& entry = logPalette->palPalEntry[i];
    entry.peRed = quad.rgbRed;
    entry.peGreen = quad.rgbGreen;
    entry.peBlue = quad.rgbBlue;
    entry.peFlags = 4;  // PC_NOCOLLAPSE
  }
  picture.palette = win::CreatePalette(logPalette);
  win::GlobalUnlock(picture.logPalette);
}

// The headers of a picture the loader can read, and where its colour table and pixels lie.
struct PictureHeaders {
  win::BITMAPFILEHEADER file;
  win::BITMAPINFOHEADER info;
  std::int64_t available = 0;  // the bytes behind the file header
  std::int64_t tableOffset = 0;
  std::int64_t headerSize = 0;  // the information header and the colour table
};

// Reads the file header and the information header of the picture in span, the file at its
// start; or why the loader cannot read the picture.
std::expected<PictureHeaders, PictureVerdict> ReadHeaders(win::HFILE file,
                                                          const PictureSpan& span) {
  PictureHeaders headers;
  if (span.length < kFileHeaderSize ||
      win::_llseek(file, static_cast<win::LONG>(span.start), win::FILE_BEGIN) < 0 ||
      win::_lread(file, &headers.file, sizeof headers.file) != sizeof headers.file ||
      headers.file.bfType != kBitmapFileType) {
    return std::unexpected(PictureVerdict::NotBitmap);
  }
  // Data too short for the information header has no picture to read.
  headers.available = span.length - kFileHeaderSize;
  const win::BITMAPINFOHEADER& info = headers.info;
  if (headers.available < kInfoHeaderSize ||
      win::_lread(file, &headers.info, sizeof info) != sizeof info) {
    return std::unexpected(PictureVerdict::KindNotRead);
  }
  headers.tableOffset = TableOffset(info);
  headers.headerSize = headers.tableOffset + 4 * TableEntries(info);
  // A header of another layout, a colour table that runs past the data, a picture without
  // pixels, or top-down rows that cannot be turned cannot be shown.
  if (info.biSize < kInfoHeaderSize || headers.headerSize > headers.available ||
      info.biWidth <= 0 || info.biHeight == 0 ||
      info.biHeight == std::numeric_limits<win::LONG>::min() ||
      (info.biHeight < 0 && !RowsCanBeTurned(info))) {
    return std::unexpected(PictureVerdict::KindNotRead);
  }
  return headers;
}

}  // namespace

win::HBITMAP LoadPicture() {
  DisplayEngineState& engine = DisplayEngine();
  LoadedPicture& picture = engine.picture;
  const AppStateRecord& app = AppState();
  const CurrentEntryRecord& entry = CurrentEntry();
  auto missing = [&] {
    engine.pictureMissing = true;
    return win::HBITMAP{};
  };

  std::int32_t location = app.generatedSaver ? entry.location : 0;
  bool ownFile = app.builtInPicture || location > 0;
  engine.pictureMissing = false;
  PictureFile file(ownFile ? app.programFile : entry.path);
  if (!file) return missing();
  std::optional<PictureSpan> span = FindPicture(file.handle(), location);
  if (!span) return missing();
  auto read = ReadHeaders(file.handle(), *span);
  if (!read) return missing();
  const win::BITMAPINFOHEADER& info = read->info;
  std::int64_t available = read->available;
  std::int64_t tableOffset = read->tableOffset;
  std::int64_t headerSize = read->headerSize;

  // Only what the picture needs is read, whatever follows it in the file. Pixels behind a gap are
  // read from their offset into the place behind the colour table, where the engine reads them.
  std::int64_t pixelsAt = std::int64_t{read->file.bfOffBits} - kFileHeaderSize;
  if (pixelsAt <= headerSize || pixelsAt >= available) pixelsAt = headerSize;
  std::int64_t pixelBytes = std::min(PixelBytes(info), available - pixelsAt);
  LockedBlock block(headerSize + pixelBytes);
  if (!block) return missing();
  std::memcpy(block.bytes(), &info, sizeof info);
  ReadChunks(file.handle(), block.bytes() + kInfoHeaderSize, headerSize - kInfoHeaderSize);
  if (pixelsAt != headerSize &&
      win::_llseek(file.handle(), static_cast<win::LONG>(span->start + kFileHeaderSize + pixelsAt),
                   win::FILE_BEGIN) < 0) {
    return missing();
  }
  ReadChunks(file.handle(), block.bytes() + headerSize, pixelBytes);
  const auto* header = reinterpret_cast<const win::BITMAPINFOHEADER*>(block.bytes());

  if (header->biHeight < 0) {
    // The rows of a picture over the limit are never drawn; only the header needs turning.
    if (!Fits(*header)) {
      reinterpret_cast<win::BITMAPINFOHEADER*>(block.bytes())->biHeight = -header->biHeight;
    } else if (!TurnTopDownRows(block, headerSize)) {
      return missing();
    }
    header = reinterpret_cast<const win::BITMAPINFOHEADER*>(block.bytes());
  }

  std::int32_t colorCount = static_cast<std::int32_t>(TableEntries(*header));
  if (colorCount > kMaxColors || colorCount < 0) colorCount = kMaxColors;
  picture.colorCount = colorCount;
  picture.bitCount = static_cast<std::int16_t>(header->biBitCount);
  picture.headerSize = static_cast<std::int32_t>(headerSize);
  picture.dataSize = static_cast<std::int32_t>(block.size());
  picture.header = reinterpret_cast<win::BITMAPINFOHEADER*>(block.bytes());
  picture.bits = block.bytes() + headerSize;
  FillLogPalette(block.bytes() + tableOffset, colorCount);
  picture.dibBlock = block.Release();
  RealizePicturePalette();

  win::HDC windowDC = engine.device.windowDC;
  win::HBITMAP bitmap;
  if (PictureFits()) {
    bitmap = win::CreateDIBitmap(windowDC, picture.header, win::CBM_INIT, picture.bits,
                                 reinterpret_cast<const win::BITMAPINFO*>(picture.header),
                                 win::DIB_RGB_COLORS,
                                 static_cast<win::DWORD>(picture.dataSize - picture.headerSize));
  } else {
    // A picture over the limit is never drawn: a stand-in bitmap marks it as loaded, so that a
    // header claiming millions of pixels costs no memory.
    bitmap = win::CreateCompatibleBitmap(windowDC, 1, 1);
  }
  if (picture.header->biCompression != win::BI_RGB) picture.colorCount = kCompressed;
  if (!bitmap) return missing();
  return bitmap;
}

PictureVerdict JudgePictureFile(const std::string& path) {
  PictureFile file(path);
  if (!file) return PictureVerdict::CannotOpen;
  std::int64_t fileSize = win::_llseek(file.handle(), 0, win::FILE_END);
  if (fileSize < 0) return PictureVerdict::CannotOpen;
  auto read = ReadHeaders(file.handle(), PictureSpan{0, fileSize});
  if (!read) return read.error();
  switch (SizeOf(read->info)) {
    case PictureSize::Fits:
      return PictureVerdict::Shows;
    case PictureSize::TooManyPixels:
      return PictureVerdict::TooManyPixels;
    case PictureSize::SideTooLong:
      return PictureVerdict::SideTooLong;
  }
  return PictureVerdict::KindNotRead;
}

std::string_view VerdictReason(PictureVerdict verdict) {
  switch (verdict) {
    case PictureVerdict::Shows:
      break;
    case PictureVerdict::CannotOpen:
      return "The file cannot be opened.";
    case PictureVerdict::NotBitmap:
      return "The saver shows only .BMP pictures.";
    case PictureVerdict::KindNotRead:
      return "It is a kind of .BMP picture the saver does not read.";
    case PictureVerdict::TooManyPixels:
      return "Height multiplied by width exceeds the 200,000 pixels the saver shows.";
    case PictureVerdict::SideTooLong:
      return "One of its sides is longer than the saver shows.";
  }
  return "";
}

PictureSize LoadedPictureSize() {
  const win::BITMAPINFOHEADER* header = DisplayEngine().picture.header;
  return header ? SizeOf(*header) : PictureSize::TooManyPixels;
}

bool PictureFits() {
  return LoadedPictureSize() == PictureSize::Fits;
}

void RealizePicturePalette() {
  DisplayEngineState& engine = DisplayEngine();
  win::HPALETTE palette = engine.picture.palette;
  if (!palette) return;
  win::SelectPalette(engine.device.windowDC, palette, win::FALSE);
  win::UnrealizeObject(palette);
  win::RealizePalette(engine.device.windowDC);
}

}  // namespace vistrel
