// Building the effect frames: each call of BuildStep computes one frame of every enabled effect,
// each into its own working copy of the picture, and makes the finished copies into bitmaps.
#include "engine/frame_building.h"

#include <cstring>
#include <optional>

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/picture_loading.h"
#include "engine/pixel_mapping.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace vistrel {

namespace {

constexpr int kFirstBuiltFrame = 2;
constexpr int kLastBuiltFrame = 9;

// Effect k is enabled in this turn: the entry asks for it, and the turn shows effects at all.
bool Enabled(int k) {
  return !DisplayEngine().noEffects && EntryEnablesEffect(k);
}

// Effect k takes part in the pass: enabled, with its working copy.
bool Building(int k) {
  return Enabled(k) && DisplayEngine().frames.workingBits[k] != nullptr;
}

int FirstEnabledEffect() {
  for (int k = 1; k <= kEffectCount; ++k) {
    if (Enabled(k)) return k;
  }
  return 0;
}

// The mappings know 4-, 8- and 24-bit rows; black-and-white and compressed pictures are built
// without any pixel being written.
bool MappingsKnow(const LoadedPicture& picture) {
  return picture.header != nullptr &&
         (picture.colorCount == 2 || picture.colorCount == 3 || picture.bitCount == 4 ||
          picture.bitCount == 8 || picture.bitCount == 24);
}

win::DWORD BytesFrom(std::int64_t total, std::int64_t start) {
  return total > start ? static_cast<win::DWORD>(total - start) : 0;
}

win::HBITMAP MakeBitmap(const std::uint8_t* bits, win::DWORD bitsBytes) {
  const DisplayEngineState& engine = DisplayEngine();
  const win::BITMAPINFOHEADER* header = engine.build.pictureHeader;
  return win::CreateDIBitmap(engine.device.windowDC, header, win::CBM_INIT, bits,
                             reinterpret_cast<const win::BITMAPINFO*>(header), win::DIB_RGB_COLORS,
                             bitsBytes);
}

void FreeWorkingCopies() {
  DisplayEngineState& engine = DisplayEngine();
  BuildState& build = engine.build;
  for (int k = 1; k <= kEffectCount; ++k) {
    if (build.workingCopy[k] != nullptr) win::GlobalUnlock(build.workingBlock[k]);
    if (build.workingBlock[k]) win::GlobalFree(build.workingBlock[k]);
    build.workingBlock[k] = {};
    build.workingCopy[k] = nullptr;
    engine.frames.workingBits[k] = nullptr;
  }
}

constexpr std::int32_t RoundUp(std::int32_t n, std::int32_t multiple) {
  return (n + multiple - 1) / multiple * multiple;
}

}  // namespace

void BuildStep(const FrameObserver& observer) {
  BuildState& build = DisplayEngine().build;
  if (build.effectBeingBuilt == 0) return;
  bool building[kEffectCount + 1] = {};
  for (int k = 1; k <= kEffectCount; ++k)
    building[k] = Building(k);
  const int cx = build.pictureWidth / 2;
  const int cy = build.pictureHeight / 2;

  // Each call computes one whole frame, from its first pixel: the lower-left quarter of the
  // picture with the centre row and column, the other quarters being written as mirrors.
  build.pixelX = 1;
  build.pixelY = 1;
  FrameParameters(build.frameBeingBuilt);
  std::optional<RowMapping> rows;
  if (RowMapping::CoversPicture()) rows.emplace();
  for (; build.pixelY <= cy + 1; ++build.pixelY) {
    if (rows) {
      for (int k = 1; k <= kEffectCount; ++k) {
        if (building[k]) rows->MapRow(k, build.pixelY);
      }
    } else {
      // A picture with rows beyond its data: pixel by pixel, leaving what cannot be read.
      for (build.pixelX = 1; build.pixelX <= cx + 1; ++build.pixelX) {
        for (int k = 1; k <= kEffectCount; ++k) {
          if (building[k]) MapPixel(k);
        }
      }
      build.pixelX = 1;
    }
    win::WaitMessage();
  }
  FinishFrame(observer);
}

void BeginEffect(int k) {
  DisplayEngineState& engine = DisplayEngine();
  BuildState& build = engine.build;
  FrameTables& frames = engine.frames;
  if (engine.pictureTooLarge || engine.pictureMissing) return;
  build.pendingEffect = 0;
  if (k == 0) {
    build.framesReady = false;
    return;
  }
  if (k < 1 || k > kEffectCount) return;
  if (frames.effectFrames[k][kFirstBuiltFrame]) {
    if (!engine.noEffects) frames.currentFrames = frames.effectFrames[k];
    build.effectBeingBuilt = 0;
    return;
  }
  build.pixelX = 1;
  build.pixelY = 1;
  build.effectBeingBuilt = static_cast<std::int16_t>(k);
  build.framesReady = false;
  PrepareBuild();
  build.frameBeingBuilt = kFirstBuiltFrame;
  for (int j = 2; j <= kEffectCount; ++j)
    frames.effectFrames[j][1] = frames.effectFrames[1][1];
  frames.currentFrames[1] = frames.effectFrames[1][1];
}

void LockWorkingCopy(int k) {
  if (k < 1 || k > kEffectCount) return;
  DisplayEngineState& engine = DisplayEngine();
  BuildState& build = engine.build;
  auto* copy = static_cast<std::uint8_t*>(win::GlobalLock(build.workingBlock[k]));
  build.workingCopy[k] = copy;
  const std::int32_t headerSize = engine.picture.headerSize;
  if (copy == nullptr || build.pictureHeader == nullptr || headerSize < 0 ||
      static_cast<win::DWORD>(headerSize) > win::GlobalSize(build.workingBlock[k]))
    return;
  std::memcpy(copy, build.pictureHeader, static_cast<std::size_t>(headerSize));
  engine.frames.workingBits[k] = copy + headerSize;
}

void FinishFrame(const FrameObserver& observer) {
  DisplayEngineState& engine = DisplayEngine();
  BuildState& build = engine.build;
  FrameTables& frames = engine.frames;
  const int f = build.frameBeingBuilt;
  if (f < kFirstBuiltFrame || f > kLastBuiltFrame) return;
  const win::HBITMAP picture = frames.effectFrames[1][1];
  for (int k = 1; k <= kEffectCount; ++k) {
    frames.effectFrames[k][f] = picture;
    if (!Building(k)) continue;
    if (observer) observer(k, f, build.workingCopy[k]);
    RealizePicturePalette();
    const win::DWORD bitsBytes =
        BytesFrom(win::GlobalSize(build.workingBlock[k]), engine.picture.headerSize);
    // A frame whose bitmap cannot be made shows the picture instead.
    if (win::HBITMAP frame = MakeBitmap(frames.workingBits[k], bitsBytes))
      frames.effectFrames[k][f] = engine.turnBitmaps.Adopt(frame);
  }

  build.frameBeingBuilt = static_cast<std::int16_t>(f + 1);
  if (build.frameBeingBuilt <= kLastBuiltFrame) {
    build.pixelX = 1;
    build.pixelY = 1;
    return;
  }

  build.framesReady = true;
  for (int k = 1; k <= kEffectCount; ++k) {
    for (int j = 1; j <= 7; ++j)
      frames.effectFrames[k][9 + j] = frames.effectFrames[k][9 - j];
  }
  FreeWorkingCopies();
  frames.currentFrames = frames.effectFrames[1];
  engine.animation.framesPerCycle = kCycleFrames;
  build.effectBeingBuilt = 0;
  engine.animation.holding = false;
  engine.animation.animateStart = win::GetTickCount();
  build.pendingEffect = static_cast<std::int16_t>(FirstEnabledEffect());
  BeginEffect(build.pendingEffect);
  ShowStart();
}

void PrepareBuild() {
  DisplayEngineState& engine = DisplayEngine();
  BuildState& build = engine.build;
  const LoadedPicture& picture = engine.picture;
  build.pictureHeader = picture.header;
  build.pixelFactor = picture.bitCount == 24 ? 3 : 1;
  if (picture.header != nullptr) {
    // The building keeps the low 16 bits, as its coordinates do.
    build.pictureHeight = static_cast<std::int16_t>(picture.header->biHeight);
    build.pictureWidth = static_cast<std::int16_t>(picture.header->biWidth);
  }
  const std::int32_t n = build.pictureWidth * build.pixelFactor;
  build.stride = picture.bitCount == 4 ? RoundUp(n, 8) / 2 : RoundUp(n, 4);

  const win::DWORD blockSize = win::GlobalSize(picture.dibBlock);
  bool haveCopies = MappingsKnow(picture);
  for (int k = 1; k <= kEffectCount && haveCopies; ++k) {
    if (!Enabled(k)) continue;
    build.workingBlock[k] = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, blockSize);
    haveCopies = static_cast<bool>(build.workingBlock[k]);
  }
  for (int k = 1; k <= kEffectCount && haveCopies; ++k) {
    if (!Enabled(k)) continue;
    LockWorkingCopy(k);
    haveCopies = engine.frames.workingBits[k] != nullptr;
  }
  if (!haveCopies) {
    // The turn goes on as one without effects: the plain picture, moving.
    FreeWorkingCopies();
    engine.noEffects = true;
  }

  RealizePicturePalette();
  const win::HBITMAP remade =
      MakeBitmap(picture.bits, BytesFrom(picture.dataSize, picture.headerSize));
  if (remade) {
    win::HBITMAP& bitmap = engine.frames.effectFrames[1][1];
    if (bitmap) engine.turnBitmaps.Delete(bitmap);
    bitmap = engine.turnBitmaps.Adopt(remade);
  }
}

void ReleaseWorkingCopies() {
  FreeWorkingCopies();
  DisplayEngine().build.effectBeingBuilt = 0;
}

}  // namespace vistrel
