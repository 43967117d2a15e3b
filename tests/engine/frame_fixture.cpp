/*
 * Puts a made-up picture into the display engine as if it had been loaded, runs the frame builder
 * on it and keeps the pixel bytes of every frame for the tests to read. The constructor opens a
 * screen and a window; then Load, Enable and Build (or BeginEffect and Step) must follow in that
 * order. Each step hands its frames to keepFrames_, which files them in frames_ by effect and
 * frame, where Frame finds them. PixelByPixelFrames makes the same set by calling the pixel
 * mapping directly, for comparison. Stride, PixelOf and SourceOf decode by the format of the
 * picture loaded last.
 */
#include "tests/engine/frame_fixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/image_entry.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "engine/pixel_mapping.h"
#include "engine/random.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/kernel/process.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"
#include "state/app_state.h"
#include "tests/platform/host/fresh_platform.h"

namespace vistrel::testing {

namespace {

constexpr char kWindowClass[] = "FrameTestWindow";

// Zero stands for no palette, so depths above 8 get neither colour entries nor a palette object.
int ColorsOf(int bitCount) {
  return bitCount <= 8 ? 1 << bitCount : 0;
}

// Indices that differ between neighbours in both directions and use the whole palette.
std::uint32_t IndexPattern(int c, int r, int bitCount) {
  // Only for depths up to 8, as the remainder is by the palette size. With 4 bits, pixel (1, 1)
  // gives 7 + 13 + 1 = 21, and 21 % 16 = 5.
  return static_cast<std::uint32_t>(c * 7 + r * 13 + c * r) %
         static_cast<std::uint32_t>(ColorsOf(bitCount));
}

void PutPixel(std::uint8_t* row, int c, int bitCount, std::uint32_t v) {
  const int bit = (c - 1) * bitCount;
  if (bitCount >= 8) {
    // Lowest byte first, so a 0xRRGGBB value lies in memory as blue, green, red.
    for (int i = 0; i < bitCount / 8; ++i)
      row[bit / 8 + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return;
  }
  // The leftmost pixel takes the high bits: with 4 bits, column 1 has shift 4 and column 2 shift
  // 0. The neighbours in the same byte are kept by the mask.
  const int shift = 8 - bitCount - bit % 8;
  row[bit / 8] =
      static_cast<std::uint8_t>((row[bit / 8] & ~(((1 << bitCount) - 1) << shift)) | (v << shift));
}

// The effect numbers index the flags, with slot 0 unused. noEffects overrides them all.
bool Enabled(int k) {
  const CurrentEntryRecord& e = CurrentEntry();
  const bool flags[] = {false, e.twirl, e.flip, e.invert, e.fadeOut, e.wipe, e.dropOut};
  return !DisplayEngine().noEffects && flags[k];
}

}  // namespace

std::uint32_t CoordinateColor(int c, int r) {
  // Blue and green hold the low eight bits of column and row, red the next four of each, so
  // coordinates up to 4095 stay distinct. Column 300, row 5 gives 0x01052C; SourceOf turns it
  // back.
  const auto red = static_cast<std::uint32_t>(((c >> 8) & 0x0F) | ((r >> 8) & 0x0F) << 4);
  return red << 16 | static_cast<std::uint32_t>(r & 0xFF) << 8 |
         static_cast<std::uint32_t>(c & 0xFF);
}

FrameTurn::FrameTurn()
    : keepFrames_([this](int k, int f, const std::uint8_t* copy) {
        // The copy begins with the header and palette, which are skipped. The bytes are copied out
        // because the working copy does not outlive the build.
        const std::int32_t headerSize = DisplayEngine().picture.headerSize;
        frames_[{k, f}].assign(copy + headerSize, copy + headerSize + WorkingBytes());
      }) {
  Open();
}

// The ASSERT macros need a function that returns void, so these steps cannot stand in the
// constructor itself.
void FrameTurn::Open() {
  vistrel_test::StartFresh({ResetDisplayEngine, ResetCurrentEntry, ResetAppState});
  platform::UseBackend(
      std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{320, 240, 32}));
  win::WNDCLASS windowClass;
  windowClass.lpfnWndProc = win::DefWindowProc;
  windowClass.lpszClassName = kWindowClass;
  ASSERT_TRUE(win::RegisterClass(&windowClass));
  DisplayEngineState& engine = DisplayEngine();
  engine.window = win::CreateWindowEx(0, kWindowClass, "", win::WS_POPUP, 0, 0, 320, 240,
                                      win::HWND{}, 0, 0, nullptr);
  ASSERT_TRUE(engine.window);
  engine.device.windowDC = win::GetWindowDC(engine.window);
  win::GetClientRect(engine.window, &engine.device.clientRect);
  engine.device.backgroundBrush = win::CreateSolidBrush(win::RGB(0xEE, 0x22, 0x11));
  // A fixed seed makes the random choices of the effects repeatable; PixelByPixelFrames sets the
  // same one again to get the same frames.
  FixRandomSeed(kSeed);
}

FrameTurn::~FrameTurn() {
  // Lifts a limit a test may have set, so that neither the ending below nor the next test runs
  // under it.
  platform::SetGlobalMemoryLimit(0);
  // The turn ends as the saver ends it.
  EndEntry();
  win::DestroyWindow(DisplayEngine().window);
  FixRandomSeed(std::nullopt);
  vistrel_test::StartFresh({ResetDisplayEngine});
}

void FrameTurn::Load(const SyntheticPicture& picture) {
  // Must come first: Stride reads picture_, and the size of the block depends on it.
  picture_ = picture;
  if (!picture_.value) {
    const int bitCount = picture.bitCount;
    picture_.value = bitCount == 24 ? PixelValue(CoordinateColor) : [bitCount](int c, int r) {
      return IndexPattern(c, r, bitCount);
    };
  }
  const int colors = ColorsOf(picture.bitCount);
  // The header's 40 bytes and four for each palette colour: 104 for 4 bits, 1064 for 8 bits, 40
  // for 24 bits.
  const std::int32_t headerSize = 40 + 4 * colors;
  const std::int32_t pixelBytes = picture.pixelBytes.value_or(Stride() * picture.height);
  const std::int32_t dataSize = headerSize + pixelBytes;

  DisplayEngineState& engine = DisplayEngine();
  LoadedPicture& loaded = engine.picture;
  // GHND gives zeroed memory, so pixels without data read as 0. The block stays locked, because
  // header and bits point into it from here on.
  loaded.dibBlock = win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(dataSize));
  auto* bytes = static_cast<std::uint8_t*>(win::GlobalLock(loaded.dibBlock));
  ASSERT_NE(bytes, nullptr);
  auto* header = reinterpret_cast<win::BITMAPINFOHEADER*>(bytes);
  header->biSize = 40;
  header->biWidth = picture.width;
  header->biHeight = picture.height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<win::WORD>(picture.bitCount);
  header->biCompression = picture.compression;
  header->biClrUsed = static_cast<win::DWORD>(colors);

  std::vector<std::uint8_t> logPalette(4 + 4 * static_cast<std::size_t>(std::max(colors, 1)));
  auto* palette = reinterpret_cast<win::LOGPALETTE*>(logPalette.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<win::WORD>(colors);
  for (int i = 0; i < colors; ++i) {
    // Spreads the entries evenly from 0 to 255: with 16 colours, entry 1 has level 17 and entry 15
    // has 255.
    const auto level = static_cast<std::uint8_t>(i * 255 / std::max(colors - 1, 1));
    const std::uint8_t quad[4] = {level, static_cast<std::uint8_t>(255 - level),
                                  static_cast<std::uint8_t>(level / 2), 0};
    std::memcpy(bytes + 40 + 4 * i, quad, 4);
    // The bitmap's colour table is stored blue first, a palette entry red first, hence the swapped
    // indices.
    palette->palPalEntry[i] = {quad[2], quad[1], quad[0], 4};
  }
  std::uint8_t* bits = bytes + headerSize;
  // A truncated block holds the pixels whose bytes it has room for.
  for (int r = 1; r <= picture.height; ++r) {
    for (int c = 1; c <= picture.width; ++c) {
      // The bits are rounded up to whole bytes. With 20 pixels of 24 bits and 607 bytes, row 11
      // keeps column 2 (ending at 606) but not column 3 (609).
      if ((r - 1) * Stride() + (c * picture.bitCount + 7) / 8 <= pixelBytes)
        PutPixel(bits + (r - 1) * Stride(), c, picture.bitCount, picture_.value(c, r));
    }
  }

  loaded.header = header;
  loaded.bits = bits;
  loaded.headerSize = headerSize;
  loaded.dataSize = dataSize;
  loaded.colorCount = picture.bitCount == 1 ? 2 : colors;
  loaded.bitCount = static_cast<std::int16_t>(picture.bitCount);
  if (colors > 0) loaded.palette = win::CreatePalette(palette);
  engine.frames.effectFrames[1][1] = engine.turnBitmaps.Adopt(
      win::CreateDIBitmap(engine.device.windowDC, header, win::CBM_INIT, bits,
                          reinterpret_cast<const win::BITMAPINFO*>(header), win::DIB_RGB_COLORS,
                          static_cast<win::DWORD>(pixelBytes)));
  engine.frames.currentFrames[1] = engine.frames.effectFrames[1][1];
  // Replaces the count set above: a compressed picture carries 3 here whatever its palette holds.
  if (picture.compression != 0) loaded.colorCount = 3;
  // The colour of the background brush, blue first, as the pixels of a 24-bit picture lie in
  // memory.
  engine.device.backgroundRGB = {0x11, 0x22, 0xEE};
  engine.device.backgroundIndex = picture.bitCount == 4 ? kBackgroundIndex4 : kBackgroundIndex8;
}

void FrameTurn::Enable(std::initializer_list<int> effects) {
  CurrentEntryRecord& entry = CurrentEntry();
  bool* flags[] = {nullptr,        &entry.twirl, &entry.flip,   &entry.invert,
                   &entry.fadeOut, &entry.wipe,  &entry.dropOut};
  for (int k = 1; k <= kEffectCount; ++k)
    *flags[k] = std::find(effects.begin(), effects.end(), k) != effects.end();
  // An empty list also switches the effects off as a whole. Every call sets all flags anew, so
  // effects enabled before do not linger.
  DisplayEngine().noEffects = effects.size() == 0;
}

// Returns the steps taken: 8 for a full build, 0 when BeginEffect starts none. The bound of 100
// keeps a build that does not end from hanging the test.
int FrameTurn::Build() {
  BuildState& build = DisplayEngine().build;
  BeginEffect(kTwirl);
  int steps = 0;
  while (build.effectBeingBuilt != 0 && steps < 100) {
    Step();
    ++steps;
  }
  return steps;
}

void FrameTurn::Step() {
  BuildStep(keepFrames_);
}

std::map<std::pair<int, int>, FrameRows> FrameTurn::PixelByPixelFrames() {
  std::map<std::pair<int, int>, FrameRows> frames;
  // The random numbers must start from the same point as in the stepwise build, or the two sets of
  // frames could not be compared.
  FixRandomSeed(kSeed);
  BeginEffect(kTwirl);
  DisplayEngineState& engine = DisplayEngine();
  BuildState& build = engine.build;
  const int cx = build.pictureWidth / 2;
  const int cy = build.pictureHeight / 2;
  for (int f = 2; f <= 9; ++f) {
    build.frameBeingBuilt = static_cast<std::int16_t>(f);
    // Covers one quarter of the picture and one row and column past the half: a width of 13 has cx
    // = 6 and runs x from 1 to 7.
    for (int y = 1; y <= cy + 1; ++y) {
      for (int x = 1; x <= cx + 1; ++x) {
        build.pixelX = static_cast<std::int16_t>(x);
        build.pixelY = static_cast<std::int16_t>(y);
        // Once for each frame, before its first pixel is mapped and with the position already set.
        if (x == 1 && y == 1) FrameParameters(f);
        for (int k = 1; k <= kEffectCount; ++k) {
          if (Enabled(k)) MapPixel(k);
        }
      }
    }
    for (int k = 1; k <= kEffectCount; ++k) {
      const std::uint8_t* bits = engine.frames.workingBits[k];
      // workingBits points at the pixels themselves, so no header is skipped here. It is null for
      // an effect without a working copy, which then has no entry in the result.
      if (bits) frames[{k, f}].assign(bits, bits + WorkingBytes());
    }
  }
  // BuildStep, which would end the build, is not used here, so the copies have to be released by
  // hand.
  ReleaseWorkingCopies();
  return frames;
}

const FrameRows& FrameTurn::Frame(int k, int f) const {
  // Static, so that the reference returned for a frame that was not kept stays valid.
  static const FrameRows kNone;
  auto it = frames_.find({k, f});
  return it == frames_.end() ? kNone : it->second;
}

int FrameTurn::Stride() const {
  return (picture_.width * picture_.bitCount + 31) / 32 * 4;
}

std::int64_t FrameTurn::WorkingBytes() const {
  const LoadedPicture& picture = DisplayEngine().picture;
  // Taken from the size of the block rather than from width and height, so a truncated picture
  // gives only the bytes it has.
  return std::int64_t{win::GlobalSize(picture.dibBlock)} - picture.headerSize;
}

// Columns and rows count from 1, and rows in the order they lie in memory. The checks before the
// read make a position outside a truncated frame a test failure instead of a read past the end.
std::uint32_t FrameTurn::PixelOf(const FrameRows& rows, int c, int r) const {
  const std::size_t at = static_cast<std::size_t>(r - 1) * Stride();
  const int bit = (c - 1) * picture_.bitCount;
  if (at + bit / 8 + (picture_.bitCount == 24 ? 3 : 1) > rows.size()) {
    ADD_FAILURE() << "pixel " << c << "," << r << " beyond the frame";
    return 0;
  }
  const std::uint8_t* p = rows.data() + at + bit / 8;
  if (picture_.bitCount == 24) return p[0] | p[1] << 8 | p[2] << 16;
  const int shift = 8 - picture_.bitCount - bit % 8;
  return (*p >> shift) & ((1u << picture_.bitCount) - 1);
}

std::uint32_t FrameTurn::PictureValue(int c, int r) const {
  return picture_.value(c, r);
}

Source FrameTurn::SourceOf(int k, int f, int c, int r) const {
  const std::uint32_t v = PixelOf(Frame(k, f), c, r);
  // Tested first, because the background colour would otherwise be decoded as a coordinate too.
  if (v == kBackgroundColor) return {0, 0, true};
  const std::uint32_t red = v >> 16;
  // Valid only for 24-bit pictures filled by CoordinateColor: 0x01052C gives column 0x2C + 0x100 =
  // 300 and row 5.
  return {static_cast<int>((v & 0xFF) | (red & 0x0F) << 8),
          static_cast<int>(((v >> 8) & 0xFF) | (red >> 4) << 8), false};
}

std::uint32_t FrameTurn::Background() const {
  // What PixelOf returns for background: a colour in a 24-bit picture, a palette index otherwise.
  if (picture_.bitCount == 24) return kBackgroundColor;
  return static_cast<std::uint32_t>(picture_.bitCount == 4 ? kBackgroundIndex4 : kBackgroundIndex8);
}

}  // namespace vistrel::testing
