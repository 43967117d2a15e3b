// The records behind GDI handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/canvas.h"
#include "platform/gdi/internal/kept_dib.h"
#include "platform/gdi/internal/window_dc.h"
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

struct BitmapObject : HandleObject {
  // The pixels, to look at: a bitmap that keeps its DIB has them in a surface while it is among
  // the bitmaps read most recently, and in its DIB alone otherwise; a blank bitmap has none until
  // they are first needed, black.
  Surface& PixelsToRead();
  // The pixels, to change: a bitmap that keeps its DIB drops it for good.
  Surface& PixelsToDraw();

  int width = 0;
  int height = 0;
  std::shared_ptr<Surface> surface;  // empty while the DIB alone holds the pixels, or none yet
  std::unique_ptr<KeptDib> dib;      // a DIB on a screen without a palette, until drawn into
  std::uint64_t lastRead = 0;        // when its pixels were last read, for those that keep a DIB
  HDC selectedInto;                  // the memory device context holding it, if any
};

struct PaletteObject : HandleObject {
  std::vector<PALETTEENTRY> entries;
  bool realized = false;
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

DeviceContextObject* FindDC(HDC hdc);

// The pixel value a colour has on this screen through the device context's palette.
std::uint32_t ResolveColor(const DeviceContextObject& dc, COLORREF color);

// The opened font of a font object (the stock system font when the handle names none).
const Font& FontOf(HFONT font);

}  // namespace win::internal
