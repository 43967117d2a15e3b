// The records behind GDI handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/host/surface.h"

namespace win::internal {

class Font;

struct BrushObject : HandleObject {
  COLORREF color = 0;
  bool hollow = false;
};

struct PenObject : HandleObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct FontObject : HandleObject {
  LOGFONT logFont;
  std::shared_ptr<const Font> font;  // opened on first use
};

// The DIB a bitmap was made from, kept until its pixels are first needed.
struct DeferredDib {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;
};

struct BitmapObject : HandleObject {
  // The pixels, decoded from the deferred DIB the first time they are asked for.
  Surface& Pixels();

  int width = 0;
  int height = 0;
  std::shared_ptr<Surface> surface;       // empty while the DIB is deferred
  std::unique_ptr<DeferredDib> deferred;  // a DIB on a screen without a palette
  HDC selectedInto;                       // the memory device context holding it, if any
};

struct PaletteObject : HandleObject {
  std::vector<PALETTEENTRY> entries;
  bool realized = false;
};

// Where a device context of a window draws: resolved at every drawing call, so the context
// follows its window when it moves or is resized, and draws nothing once it has gone.
class DrawTarget {
 public:
  virtual ~DrawTarget() = default;
  virtual Surface* surface() = 0;
  // Surface coordinates of the device context's (0, 0).
  virtual POINT origin() = 0;
  // The area that may be drawn on, in surface coordinates.
  virtual RECT clip() = 0;
};

struct DeviceContextObject : HandleObject {
  ~DeviceContextObject() override;

  std::unique_ptr<DrawTarget> target;  // window device contexts
  HWND window;
  HBITMAP bitmap;  // memory device contexts
  HBRUSH brush;
  HPEN pen;
  HFONT font;
  HPALETTE palette;
  bool paletteBackground = false;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  POINT position;
};

// A device context that draws through a window's target, for the window system.
HDC CreateWindowDC(HWND window, std::unique_ptr<DrawTarget> target);
DeviceContextObject* FindDC(HDC hdc);

// What a drawing call draws on, in surface coordinates.
struct Canvas {
  Surface* surface = nullptr;
  std::shared_ptr<Surface> bitmap;  // the surface, when it is a bitmap's
  POINT origin;
  RECT clip;  // already inside the surface
};
// What a drawing call does with the pixels of a device context.
enum class Use {
  Draw,    // looks at them or changes them
  Read,    // only looks at them
  CopyTo,  // copies into them: a window's surface is left for the call to settle or put off
};
bool CanvasOf(HDC hdc, Canvas* canvas, Use use = Use::Draw);

// The pixel value a colour has on this screen through the device context's palette.
std::uint32_t ResolveColor(const DeviceContextObject& dc, COLORREF color);
// The pixel value an RGB colour gets on this screen: itself on deep screens, the nearest colour
// of the system palette on 8-bit screens.
std::uint32_t ForScreen(std::uint32_t rgb);
bool ScreenHasPalette();
// Whenever realising a palette changes the system palette, for the window system to tell its
// windows.
void SetPaletteChangedHook(void (*hook)(HDC realizedBy));

// The opened font of a font object (the stock system font when the handle names none).
const Font& FontOf(HFONT font);

}  // namespace win::internal
