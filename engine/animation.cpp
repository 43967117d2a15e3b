#include "engine/animation.h"

#include <algorithm>
#include <cstdint>

#include "data/image_entry.h"
#include "engine/display_state.h"
#include "engine/notices.h"
#include "engine/picture_loading.h"
#include "engine/random.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr win::UINT kAnimationTimer = 1;
constexpr win::UINT kSecondsTimer = 4;
constexpr win::UINT kSecondMs = 1000;
constexpr win::DWORD kLogPaletteSize = 2000;
constexpr double kRunSeconds = 5.0;
constexpr int kTileBorder = 2;
constexpr std::int32_t kCompressed = 3;

// Timer 1 := ms. The interval is a 16-bit count, as the timer's interface has always taken it.
void SetAnimationTimer(int ms) {
  win::HWND window = DisplayEngine().window;
  win::KillTimer(window, kAnimationTimer);
  win::SetTimer(window, kAnimationTimer, static_cast<std::uint16_t>(ms), nullptr);
}

// The entry's delay, or a fresh 1 to 50 ms when it gives none.
int RunningRate() {
  std::int16_t delay = CurrentEntry().delayMs;
  return delay != 0 ? delay : Random(50) + 1;
}

// More than five seconds since start, on the tick count as signed 32-bit milliseconds.
bool LongerThanARun(std::uint32_t start) {
  auto elapsed = static_cast<std::int32_t>(win::GetTickCount() - start);
  return elapsed / 1000.0 > kRunSeconds;
}

void FillBackground() {
  DisplayDevice& device = DisplayEngine().device;
  win::FillRect(device.windowDC, &device.clientRect, device.backgroundBrush);
}

void CenterTile() {
  AnimationState& animation = DisplayEngine().animation;
  const win::RECT& client = DisplayEngine().device.clientRect;
  animation.tileX = static_cast<std::int16_t>(client.right / 2 - animation.tileWidth / 2);
  animation.tileY = static_cast<std::int16_t>(client.bottom / 2 - animation.tileHeight / 2);
}

void StartHold() {
  AnimationState& animation = DisplayEngine().animation;
  animation.holding = true;
  animation.holdStart = win::GetTickCount();
  SetAnimationTimer(1);
}

// The first tick of a picture's turn: background, notices, the saved screen, the tile centred.
void FirstTick() {
  DisplayEngineState& engine = DisplayEngine();
  DisplayDevice& device = engine.device;
  AnimationState& animation = engine.animation;
  const win::RECT& client = device.clientRect;
  animation.tileX = 0;
  MakeBackgroundBrush();
  FillBackground();
  const int noticeRows = DrawNotices();
  animation.tileBitmap =
      win::CreateCompatibleBitmap(device.windowDC, animation.tileWidth, animation.tileHeight);
  // Below the notices the screen is the background alone: the saved screen keeps one tile's
  // height of it, all that one copy reads.
  const int height = client.bottom - client.top;
  const bool roomBelow = noticeRows + animation.tileHeight < height;
  animation.savedHeight = height;
  animation.savedRows = roomBelow ? noticeRows : height;
  const int keptHeight = roomBelow ? noticeRows + animation.tileHeight : height;
  animation.savedScreen =
      win::CreateCompatibleBitmap(device.windowDC, client.right - client.left, keptHeight);
  win::HGDIOBJ previous = win::SelectObject(device.sourceDC, animation.savedScreen);
  win::BitBlt(device.sourceDC, 0, 0, client.right, keptHeight, device.windowDC, 0, 0, win::SRCCOPY);
  win::SelectObject(device.sourceDC, previous);
  CenterTile();
  animation.frameIndex = 0;
  animation.holding = true;
  animation.borderBehind = false;
}

// The return to frame 1: holds begin and end by chance, and the effect may switch.
void StartCycle() {
  DisplayEngineState& engine = DisplayEngine();
  AnimationState& animation = engine.animation;
  ReseedRandom();
  if (animation.holding) {
    if (Random(150) == 1) {
      animation.holding = false;
      animation.animateStart = win::GetTickCount();
    }
  } else if (Random(3) == 1) {
    StartHold();
  }
  if (Random(5) == 1 && engine.build.framesReady && !engine.noEffects) {
    int k;
    do {
      k = Random(kEffectCount) + 1;
    } while (!EntryEnablesEffect(k));
    engine.build.pendingEffect = static_cast<std::int16_t>(k);
    SetAnimationTimer(RunningRate());
  }
}

void MoveTile() {
  DisplayEngineState& engine = DisplayEngine();
  AnimationState& a = engine.animation;
  const win::RECT& client = engine.device.clientRect;
  a.tileX = static_cast<std::int16_t>(a.tileX + a.velocityX);
  a.tileY = static_cast<std::int16_t>(a.tileY + a.velocityY);
  if (a.tileX < 0) {
    a.tileX = 0;
    a.velocityX = static_cast<std::int16_t>(-a.velocityX);
  }
  if (a.tileY < 0) {
    a.tileY = 0;
    a.velocityY = static_cast<std::int16_t>(-a.velocityY);
  }
  if (a.tileX + a.tileWidth > client.right) {
    a.tileX = static_cast<std::int16_t>(client.right - a.tileWidth);
    a.velocityX = static_cast<std::int16_t>(-a.velocityX);
    if (CurrentEntry().leftRight) {
      a.velocityX = 2;
      a.tileY = static_cast<std::int16_t>(a.tileY + a.tileHeight);
      if (a.tileY + a.tileHeight > client.bottom) a.tileY = 0;
      a.tileX = 0;
      FillBackground();
    }
  }
  if (a.tileY + a.tileHeight > client.bottom) {
    a.tileY = static_cast<std::int16_t>(client.bottom - a.tileHeight);
    a.velocityY = static_cast<std::int16_t>(-a.velocityY);
  }
}

// Copies the tile's border, kTileBorder pixels wide, from (x, y) of source to (toX, toY) of dest.
// Copies what the saved screen (selected into the source DC) held at (x, y), width by height, to
// (toX, toY): the rows it keeps as they are, and below them the rows of background it keeps.
void CopySaved(win::HDC dest, int toX, int toY, int width, int height, int x, int y) {
  const AnimationState& a = DisplayEngine().animation;
  win::HDC source = DisplayEngine().device.sourceDC;
  // Only the saved screen's own rows have pixels to copy.
  if (y < 0) {
    toY -= y;
    height += y;
    y = 0;
  }
  height = std::min(height, a.savedHeight - y);
  if (height <= 0) return;
  const int kept = std::clamp(a.savedRows - y, 0, height);
  if (kept > 0) win::BitBlt(dest, toX, toY, width, kept, source, x, y, win::SRCCOPY);
  if (kept < height) {
    win::BitBlt(dest, toX, toY + kept, width, height - kept, source, x, a.savedRows, win::SRCCOPY);
  }
}

// Calls copy with each of the four strips of the tile's border, in the tile's coordinates.
template <class Copy>
void ForEachBorderStrip(Copy copy) {
  const AnimationState& a = DisplayEngine().animation;
  const int w = a.tileWidth, h = a.tileHeight, b = kTileBorder;
  const win::RECT strips[] = {
      {0, 0, w, b}, {0, h - b, w, h}, {0, b, b, h - b}, {w - b, b, w, h - b}};
  for (const win::RECT& s : strips)
    copy(s);
}

void CopyBorder(win::HDC dest, int toX, int toY, win::HDC source, int x, int y) {
  ForEachBorderStrip([&](const win::RECT& s) {
    win::BitBlt(dest, toX + s.left, toY + s.top, s.right - s.left, s.bottom - s.top, source,
                x + s.left, y + s.top, win::SRCCOPY);
  });
}

// The border of the tile's place at (x, y) on the saved screen.
void CopySavedBorder(win::HDC dest, int toX, int toY, int x, int y) {
  ForEachBorderStrip([&](const win::RECT& s) {
    CopySaved(dest, toX + s.left, toY + s.top, s.right - s.left, s.bottom - s.top, x + s.left,
              y + s.top);
  });
}

// Brings the tile's border up to date with the saved screen, when it was left behind.
void CatchUpTileBorder() {
  DisplayEngineState& engine = DisplayEngine();
  AnimationState& a = engine.animation;
  if (!a.borderBehind) return;
  CopySavedBorder(engine.device.tileDC, 0, 0, a.borderX, a.borderY);
  a.borderBehind = false;
}

// The saved background, then the frame, into the tile; the tile onto the screen. Every frame of a
// turn has the picture's size, so the frame covers the whole tile but its border, and the inside
// of the tile is always covered before it is shown: the tile only needs its border. The border
// goes from the tile and the frame straight from its bitmap to the screen, which gives the
// screen the pixels that copying the whole tile gives, with each pixel copied once. When the
// saved screen holds the whole tile's place, its border goes straight to the screen too, and the
// tile's own border is brought up to date only before a tick that uses it.
void DrawTile() {
  DisplayEngineState& engine = DisplayEngine();
  DisplayDevice& device = engine.device;
  AnimationState& a = engine.animation;
  win::SelectObject(device.sourceDC, a.savedScreen);
  win::SelectObject(device.tileDC, a.tileBitmap);
  RealizePicturePalette();
  const bool background = engine.build.framesReady || a.firstDraw;
  a.firstDraw = false;
  int frame = engine.picture.colorCount == kCompressed ? 1 : a.frameIndex;
  win::HBITMAP bitmap = engine.frames.currentFrames[frame];
  win::BITMAP size{};
  win::GetObject(bitmap, sizeof size, &size);
  const int insideWidth = a.tileWidth - 2 * kTileBorder;
  const int insideHeight = a.tileHeight - 2 * kTileBorder;
  if (size.bmWidth != insideWidth || size.bmHeight != insideHeight) {
    // A frame that does not cover the inside: the tile is made whole and copied whole.
    CatchUpTileBorder();
    if (background) CopySaved(device.tileDC, 0, 0, a.tileWidth, a.tileHeight, a.tileX, a.tileY);
    win::SelectObject(device.sourceDC, bitmap);
    win::BitBlt(device.tileDC, kTileBorder, kTileBorder, a.tileWidth, a.tileHeight, device.sourceDC,
                0, 0, win::SRCCOPY);
    win::BitBlt(device.windowDC, a.tileX, a.tileY, a.tileWidth, a.tileHeight, device.tileDC, 0, 0,
                win::SRCCOPY);
    return;
  }
  win::BITMAP saved{};
  win::GetObject(a.savedScreen, sizeof saved, &saved);
  const bool onSaved = a.tileX >= 0 && a.tileY >= 0 && a.tileX + a.tileWidth <= saved.bmWidth &&
                       a.tileY + a.tileHeight <= a.savedHeight;
  if (background && onSaved) {
    CopySavedBorder(device.windowDC, a.tileX, a.tileY, a.tileX, a.tileY);
    a.borderBehind = true;
    a.borderX = a.tileX;
    a.borderY = a.tileY;
  } else {
    CatchUpTileBorder();
    if (background) CopySavedBorder(device.tileDC, 0, 0, a.tileX, a.tileY);
    CopyBorder(device.windowDC, a.tileX, a.tileY, device.tileDC, 0, 0);
  }
  win::SelectObject(device.sourceDC, bitmap);
  win::BitBlt(device.windowDC, a.tileX + kTileBorder, a.tileY + kTileBorder, insideWidth,
              insideHeight, device.sourceDC, 0, 0, win::SRCCOPY);
}

}  // namespace

void StartEntry() {
  DisplayEngineState& engine = DisplayEngine();
  CurrentEntryRecord& entry = CurrentEntry();
  const AppStateRecord& app = AppState();
  ReseedRandom();
  if (!app.generatedSaver && app.builtInPicture) {
    entry.flip = entry.twirl = entry.invert = entry.floating = true;
    entry.centered = entry.leftRight = false;
  }
  engine.frames.effectFrames = {};
  engine.frames.currentFrames = {};
  engine.picture.logPalette =
      win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, kLogPaletteSize);
  engine.animation.firstDraw = true;
  DisplayDevice& device = engine.device;
  device.windowDC = win::GetWindowDC(engine.window);
  device.sourceDC = win::CreateCompatibleDC(device.windowDC);
  device.tileDC = win::CreateCompatibleDC(device.windowDC);
  device.deepDisplay = win::GetDeviceCaps(device.windowDC, win::BITSPIXEL) > 8;
  win::HBITMAP picture = engine.turnBitmaps.Adopt(LoadPicture());
  engine.frames.effectFrames[kTwirl][1] = picture;
  if (!picture) engine.pictureMissing = true;
  engine.animation.framesPerCycle = 0;
  engine.noEffects = !entry.twirl && !entry.flip && !entry.invert && !entry.fadeOut &&
                     !entry.wipe && !entry.dropOut;
  engine.pictureTooLarge = false;
  if (picture) {
    if (!PictureFits()) {
      engine.pictureTooLarge = true;
    } else {
      engine.build.pendingEffect = kTwirl;
    }
  }
  SetAnimationTimer(1);
  engine.animation.tileX = engine.animation.tileY = -1;
  engine.animation.velocityX = engine.animation.velocityY = 0;
  win::SetWindowPos(engine.window, win::HWND_TOPMOST, 0, 0, 0, 0,
                    win::SWP_NOMOVE | win::SWP_NOSIZE);
}

void Tick() {
  if (AppState().closing) return;
  DisplayEngineState& engine = DisplayEngine();
  const CurrentEntryRecord& entry = CurrentEntry();
  DisplayDevice& device = engine.device;
  AnimationState& a = engine.animation;
  BuildState& build = engine.build;

  if (Random(50) == 5 && build.framesReady) {
    a.velocityX = static_cast<std::int16_t>(Random(4) - 2);
    a.velocityY = static_cast<std::int16_t>(Random(4) - 2);
    if (entry.centered) a.velocityX = a.velocityY = 0;
    if (entry.leftRight) {
      a.velocityX = 2;
      a.velocityY = 0;
    }
  }
  win::GetClientRect(engine.window, &device.clientRect);
  const win::RECT& client = device.clientRect;

  if (engine.pictureMissing || engine.pictureTooLarge) {
    if (a.tileX == -1) {
      a.tileX = 0;
      MakeBackgroundBrush();
      FillBackground();
      DrawNotices();
      // The notice keeps the screen for the entry's seconds, as the picture would have.
      if (ListGoesOn()) StartSecondsCount();
    }
    return;
  }

  win::HBITMAP first = engine.frames.currentFrames[1];
  win::SelectObject(device.sourceDC, first);
  win::BITMAP size;
  win::GetObject(first, sizeof size, &size);
  a.tileWidth = static_cast<std::int16_t>(size.bmWidth + 2 * kTileBorder);
  a.tileHeight = static_cast<std::int16_t>(size.bmHeight + 2 * kTileBorder);

  // The first tick is known by firstDraw rather than by tileX = -1: a tile as wide as the screen
  // can end a tick at -1, and taking that for a new turn would leak the tile and saved screen.
  if (a.firstDraw) FirstTick();
  if (a.frameIndex == 1) StartCycle();
  if (a.framesPerCycle == 0) a.holding = true;
  a.frameIndex = engine.noEffects ? 1 : static_cast<std::int16_t>(a.frameIndex + 1);

  if (!build.framesReady && !a.firstDraw && !engine.noEffects) {
    a.frameIndex = 1;
    FillBackground();
    DrawNotices();
    a.tileX = static_cast<std::int16_t>(Random(client.right / 2));
    a.tileY = static_cast<std::int16_t>(Random(client.bottom));
  }

  if (a.framesPerCycle == 0) {
    if (a.frameIndex >= build.frameBeingBuilt - 1) a.frameIndex = 1;
  } else if (a.frameIndex > a.framesPerCycle) {
    a.frameIndex = 1;
    if (!a.holding && LongerThanARun(a.animateStart)) StartHold();
  }

  if (a.holding && build.framesReady) {
    if (LongerThanARun(a.holdStart)) {
      a.animateStart = win::GetTickCount();
      a.holding = false;
      SetAnimationTimer(RunningRate());
    }
    if (a.holding) a.frameIndex = 1;
  }

  MoveTile();
  DrawTile();
}

void ShowStart() {
  DisplayEngineState& engine = DisplayEngine();
  const CurrentEntryRecord& entry = CurrentEntry();
  AnimationState& a = engine.animation;
  a.frameIndex = 0;
  a.velocityX = 1;
  if (entry.centered) a.velocityX = a.velocityY = 0;
  CenterTile();
  if (entry.leftRight) {
    a.tileX = a.tileY = 0;
    a.velocityX = 2;
    a.velocityY = 0;
  }
  FillBackground();
  DrawNotices();
  if (entry.delayMs > 0) SetAnimationTimer(entry.delayMs);
  if (ListGoesOn()) StartSecondsCount();
}

bool ListGoesOn() {
  const AppStateRecord& app = AppState();
  return CurrentEntry().secondsOnScreen > 0 && app.entryCount > 1 && !app.singleImageTest;
}

void StartSecondsCount() {
  DisplayEngineState& engine = DisplayEngine();
  engine.elapsedSeconds = 0;
  win::KillTimer(engine.window, kSecondsTimer);
  win::SetTimer(engine.window, kSecondsTimer, kSecondMs, nullptr);
}

void MakeBackgroundBrush() {
  DisplayEngineState& engine = DisplayEngine();
  const CurrentEntryRecord& entry = CurrentEntry();
  DisplayDevice& device = engine.device;
  device.backgroundRGB = {static_cast<std::uint8_t>(entry.backBlue),
                          static_cast<std::uint8_t>(entry.backGreen),
                          static_cast<std::uint8_t>(entry.backRed)};
  win::COLORREF color = win::RGB(entry.backRed, entry.backGreen, entry.backBlue);
  if (device.backgroundBrush) win::DeleteObject(device.backgroundBrush);
  // Without a palette (a 24-bit picture, or none read) the colour is given as it is.
  win::HPALETTE palette = engine.picture.palette;
  if (engine.picture.bitCount == 24 || !palette) {
    device.backgroundBrush = win::CreateSolidBrush(color);
    return;
  }
  device.backgroundIndex = static_cast<std::int16_t>(win::GetNearestPaletteIndex(palette, color));
  device.backgroundBrush = win::CreateSolidBrush(win::PALETTEINDEX(device.backgroundIndex));
}

}  // namespace vistrel
