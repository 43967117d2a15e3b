/*
 * Writes the messages about a turn's picture onto the window, fills the background, and gives back
 * what the turn holds. Everything works on the shared DisplayEngine state, so the notices make
 * sense only after LoadPicture has set its flags and picture fields. EndEntry empties the handles
 * it releases, and the painting relies on that to do nothing once the brush is gone.
 */
#include "engine/notices.h"

#include <string>
#include <string_view>

#include "data/image_entry.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/picture_loading.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr win::UINT kAnimationTimer = 1;
constexpr win::UINT kSecondsTimer = 4;
constexpr int kFirstLine = 10;
constexpr int kAdviceLine = 30;
// Values of colorCount that select a notice; LoadPicture stores 3 in place of the table size when
// biCompression is not BI_RGB.
constexpr std::int32_t kBlackAndWhite = 2;
constexpr std::int32_t kCompressed = 3;

constexpr std::string_view kTooLarge =
    " Bitmap is too large.  Height multiplied by width can not exceed 200,000";
constexpr std::string_view kSideTooLong =
    " Bitmap is too large.  Neither height nor width can exceed 32,763";
constexpr std::string_view kCannotFind = " Can not find: ";
constexpr std::string_view kBlackAndWhiteAdvice =
    " Image is a black-&-white bitmap.  Convert to a 16- or 256-color bitmap...";
constexpr std::string_view kCompressedAdvice =
    " Image is a compressed bitmap.  For spin effect, try converting to 24-bit, then back to this "
    "type...";
constexpr std::string_view kTrueColorAdvice =
    " Image is a 16-million-color (24-bit) bitmap.  Convert to a 16- or 256-color bitmap for best "
    "results...";

// Returns the row below the line.
int Line(int y, std::string_view text) {
  // The program's texts are at most 255 characters long.
  text = text.substr(0, kMaxEntryLength);
  win::HDC dc = DisplayEngine().device.windowDC;
  win::TextOut(dc, 0, y, text.data(), static_cast<int>(text.size()));
  win::TEXTMETRIC metrics{};
  win::GetTextMetrics(dc, &metrics);
  return y + metrics.tmHeight;
}

// Emptying the handle makes a second call harmless.
template <class H>
void Delete(H& object) {
  if (object) win::DeleteObject(object);
  object = H{};
}

}  // namespace

// The pixel count is judged first: 40,000 by 10 is 400,000 pixels and gets the pixel text, while
// 40,000 by 2 is only 80,000 and gets the side text.
std::string_view TooLargeNotice() {
  return LoadedPictureSize() == PictureSize::SideTooLong ? kSideTooLong : kTooLarge;
}

int DrawNotices() {
  DisplayEngineState& engine = DisplayEngine();
  const LoadedPicture& picture = engine.picture;
  win::SelectObject(engine.device.windowDC, win::GetStockObject(win::SYSTEM_FONT));
  int reached = 0;
  if (engine.pictureTooLarge) reached = Line(kFirstLine, TooLargeNotice());
  // Returns at once, because a failed load may not have filled the picture fields tested below.
  if (engine.pictureMissing)
    return Line(kFirstLine, std::string(kCannotFind) + CurrentEntry().path + "!");
  if (picture.colorCount == kBlackAndWhite) reached = Line(kAdviceLine, kBlackAndWhiteAdvice);
  if (picture.colorCount == kCompressed) reached = Line(kAdviceLine, kCompressedAdvice);
  if (picture.bitCount == 24 && !engine.device.deepDisplay) {
    reached = Line(kAdviceLine, kTrueColorAdvice);
  }
  // Advice starts lower than the first line, so the last value set is also the lowest: with a
  // 16-row font, 46 rather than 26.
  return reached;
}

void Paint() {
  const DisplayDevice& device = DisplayEngine().device;
  if (AppState().closing || !device.backgroundBrush) return;
  win::FillRect(device.windowDC, &device.clientRect, device.backgroundBrush);
}

void EndEntry() {
  DisplayEngineState& engine = DisplayEngine();
  DisplayDevice& device = engine.device;
  win::KillTimer(engine.window, kAnimationTimer);
  win::KillTimer(engine.window, kSecondsTimer);
  if (device.windowDC) win::ReleaseDC(engine.window, device.windowDC);
  device.windowDC = win::HDC{};
  Delete(device.backgroundBrush);
  // A movie's turn ends here; what follows belongs to pictures.
  if (CurrentEntry().isMovie) return;

  // A turn that ends while its frames are being built still holds the working copies.
  ReleaseWorkingCopies();

  LoadedPicture& picture = engine.picture;
  // LoadPicture hands the block over still locked, hence the unlock. header and bits point into it
  // and must be cleared with it.
  if (picture.dibBlock) {
    win::GlobalUnlock(picture.dibBlock);
    win::GlobalFree(picture.dibBlock);
  }
  picture.dibBlock = win::HGLOBAL{};
  picture.header = nullptr;
  picture.bits = nullptr;
  if (picture.logPalette) win::GlobalFree(picture.logPalette);
  picture.logPalette = win::HGLOBAL{};
  Delete(picture.palette);

  // The device contexts go before the bitmaps, so that none is still selected when deleted.
  if (device.sourceDC) win::DeleteDC(device.sourceDC);
  if (device.tileDC) win::DeleteDC(device.tileDC);
  device.sourceDC = device.tileDC = win::HDC{};

  engine.turnBitmaps.Reset();
  // The tables repeat handles, frames 10 to 16 being 8 to 2 again, so they are emptied, not
  // deleted entry by entry.
  engine.frames.effectFrames = {};
  engine.frames.currentFrames = {};
  Delete(engine.animation.savedScreen);
  Delete(engine.animation.tileBitmap);
}

}  // namespace vistrel
