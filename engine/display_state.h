// The display engine's state: the picture of the current turn, the drawing resources, the
// animation, the frame tables and the building of the effect frames. One record for the
// process, as there is one saver window.
#pragma once

#include <array>
#include <cstdint>

#include "engine/turn_bitmaps.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace vistrel {

// Effect numbers, used throughout the engine.
inline constexpr int kTwirl = 1;
inline constexpr int kFlip = 2;
inline constexpr int kInvert = 3;
inline constexpr int kFadeOut = 4;
inline constexpr int kWipe = 5;
inline constexpr int kDropOut = 6;
inline constexpr int kEffectCount = 6;
inline constexpr int kCycleFrames = 16;  // frames 1..16; 2..9 are built, 10..16 repeat 8..2

// The picture as loaded for one turn; valid from a successful load until the end of the turn.
struct LoadedPicture {
  win::HGLOBAL dibBlock;  // the picture data without the file header, locked for the turn
  win::BITMAPINFOHEADER* header = nullptr;  // start of the locked block
  std::uint8_t* bits = nullptr;             // first byte of the pixel rows
  std::int32_t headerSize = 0;  // biSize + 4 x colour count, counted before the count is clamped
  std::int32_t dataSize = 0;    // size of the block
  std::int32_t colorCount = 0;  // palette entries; 2 marks black-and-white, 3 compressed
  std::int16_t bitCount = 0;
  win::HPALETTE palette;
  win::HGLOBAL logPalette;  // the 2000-byte LOGPALETTE buffer of the turn
};

struct DisplayDevice {
  win::HDC windowDC;
  win::HDC sourceDC;
  win::HDC tileDC;
  win::RECT clientRect;
  win::HBRUSH backgroundBrush;
  std::int16_t backgroundIndex = 0;
  std::array<std::uint8_t, 3> backgroundRGB{};  // blue, green, red
  bool deepDisplay = false;
};

struct AnimationState {
  std::int16_t tileX = -1;  // -1: nothing drawn yet in this turn
  std::int16_t tileY = -1;
  std::int16_t velocityX = 0;
  std::int16_t velocityY = 0;
  std::int16_t tileWidth = 0;
  std::int16_t tileHeight = 0;
  // The screen of the turn's first tick, the background and the notices, as it is in its top
  // savedRows rows; below them every row is the background alone, and the bitmap keeps one
  // tile's height of it. savedHeight is the height of the screen that was saved.
  win::HBITMAP savedScreen;
  int savedRows = 0;
  int savedHeight = 0;
  win::HBITMAP tileBitmap;
  std::int16_t frameIndex = 0;
  std::int16_t framesPerCycle = 0;
  bool holding = false;
  std::uint32_t animateStart = 0;
  std::uint32_t holdStart = 0;
  bool firstDraw = false;
  // The tile's border is behind: it should hold the saved screen at (borderX, borderY), which
  // went straight to the screen instead.
  bool borderBehind = false;
  std::int16_t borderX = 0;
  std::int16_t borderY = 0;
};

// The frame tables of the saver window, 1-based: effectFrames[k][i] is frame i of effect k.
// They hold plain handles; the bitmaps are the turn's (TurnBitmaps).
struct FrameTables {
  std::array<std::array<win::HBITMAP, kCycleFrames + 1>, kEffectCount + 1> effectFrames{};
  std::array<win::HBITMAP, kCycleFrames + 1> currentFrames{};
  std::array<std::uint8_t*, kEffectCount + 1> workingBits{};
};

// What a frame of the building pass needs, worked out at its first pixel.
struct FrameParams {
  std::int16_t cx = 0;
  std::int16_t cy = 0;
  double sxScale = 0;
  double syScale = 0;
  std::int16_t dropRows = 0;
};

struct BuildState {
  std::int16_t pendingEffect = 0;
  std::int16_t effectBeingBuilt = 0;
  bool framesReady = false;
  std::int16_t frameBeingBuilt = 0;
  std::int16_t pixelX = 0;
  std::int16_t pixelY = 0;
  std::int16_t pictureWidth = 0;
  std::int16_t pictureHeight = 0;
  std::int16_t pixelFactor = 1;
  std::int32_t stride = 0;
  const win::BITMAPINFOHEADER* pictureHeader = nullptr;
  std::array<win::HGLOBAL, kEffectCount + 1> workingBlock{};
  std::array<std::uint8_t*, kEffectCount + 1> workingCopy{};
  FrameParams params;
};

struct DisplayEngineState {
  win::HWND window;  // the saver window the engine draws in
  LoadedPicture picture;
  DisplayDevice device;
  AnimationState animation;
  FrameTables frames;
  TurnBitmaps turnBitmaps;  // owns every bitmap the frame tables show
  BuildState build;
  bool pictureMissing = false;
  bool pictureTooLarge = false;
  bool noEffects = false;
  std::int16_t elapsedSeconds = 0;  // counted by timer 4 for the current entry
};

// Whether the current entry asks for effect k (1 Twirl ... 6 DropOut).
bool EntryEnablesEffect(int k);

// The one display engine of the process.
DisplayEngineState& DisplayEngine();
// Back to the start values; for tests (the objects it held are not released, as the platform
// may have been reset under them).
void ResetDisplayEngine();

}  // namespace vistrel
