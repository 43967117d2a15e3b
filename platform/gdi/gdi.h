// The GDI part of our Windows 3.x stand-in: colours and the graphic objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/kernel.h"

namespace win {

// 0x00BBGGRR, or with high byte 1 an index into the selected palette.
using COLORREF = DWORD;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr COLORREF PALETTEINDEX(int index) {
  return 0x01000000u | static_cast<COLORREF>(index & 0xFFFF);
}
constexpr BYTE GetRValue(COLORREF c) {
  return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
  return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
  return static_cast<BYTE>((c >> 16) & 0xFF);
}

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;

// ---- Device-independent bitmaps --------------------------------------------------------------

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;

#pragma pack(push, 2)
// The file header of a .BMP file (14 bytes).
struct BITMAPFILEHEADER {
  WORD bfType = 0;  // "BM"
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// The information header of a device-independent bitmap (40 bytes; later versions extend it).
struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: rows top-down
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header followed by its colour table (of any length: bmiColors is its first entry).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// ---- Logical palettes ----------------------------------------------------------------------

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// The header followed by palNumEntries entries.
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

// ---- Device contexts ----------------------------------------------------------------------

// A memory device context compatible with hdc (or the screen), holding a 1x1 bitmap until
// another is selected.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a memory device context; the objects selected into it are left alone.
BOOL DeleteDC(HDC hdc);
// Selects a bitmap, brush, pen or font and returns the one it replaces (the null handle on
// failure). A bitmap can be selected into one memory device context at a time.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int RC_PALETTE = 0x0100;
int GetDeviceCaps(HDC hdc, int index);

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC hdc, COLORREF color);  // the previous colour
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;
int SetROP2(HDC hdc, int mode);

// ---- Bitmaps -------------------------------------------------------------------------------

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// A bitmap in the screen's format, filled with black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
inline constexpr DWORD CBM_INIT = 0x04;
inline constexpr UINT DIB_RGB_COLORS = 0;
// Converts a device-independent bitmap into one in the screen's format. Our version also takes
// the number of bytes readable at bits and never reads past them; broken compressed data ends
// the picture at that point, the rest staying black. The null handle when the header cannot be
// read.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD bitsBytes);
// Fills in a BITMAP for a bitmap, a LOGBRUSH for a brush, or the first two bytes' worth (a WORD:
// the entry count) for a palette; returns the bytes written, 0 on failure.
int GetObject(HGDIOBJ object, int size, void* buffer);

// ---- Drawing ---------------------------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase = FALSE;
  RECT rcPaint;
};

// Fills the rectangle (right and bottom edges excluded) with the brush.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// The outline in the current pen, the inside in the current brush; right and bottom edges are
// excluded. With the null pen the filled area is one pixel smaller at the right and bottom.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// The previous position, packed as x in the low word and y in the high word.
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
// A line in the current pen from the current position up to, not including, (x, y).
BOOL LineTo(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the device context's area.
COLORREF GetPixel(HDC hdc, int x, int y);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
// Any ternary raster operation: its third byte says what becomes of pattern, source and
// destination.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Scales by taking the nearest source pixel; negative extents mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

// ---- Pens --------------------------------------------------------------------------------------

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF color);

// ---- Text ------------------------------------------------------------------------------------

struct LOGFONT {
  LONG lfHeight = 0;  // > 0 cell height, < 0 character height, in pixels
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 400;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
};

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
HFONT CreateFontIndirect(const LOGFONT* font);
// Draws the text with the top-left of its first character cell at (x, y): on an opaque band of
// the background colour unless the background mode is TRANSPARENT.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int length);
// Width in the low word, height in the high word.
DWORD GetTextExtent(HDC hdc, const char* text, int length);
BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);

// Text is bytes, as file names on Linux are: read as UTF-8 where they form valid UTF-8 sequences,
// and every other byte alone as a Windows-1252 character (the five bytes that code page leaves
// undefined stand for U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows maps them). Every
// function that measures, draws or steps through text reads it so.
struct TextCharacter {
  char32_t code = 0;
  std::size_t length = 0;  // bytes, 1 to 4; 0 only for empty text
};
// The character that text starts with.
TextCharacter DecodeCharacter(std::string_view text);
// The start of the character that holds byte at (the end of the text for at past it).
std::size_t CharacterStart(std::string_view text, std::size_t at);
// From a character boundary, the start of the next character (the end of the text at most) and
// of the one before (0 at least).
std::size_t NextCharacter(std::string_view text, std::size_t at);
std::size_t PreviousCharacter(std::string_view text, std::size_t at);
// The UTF-8 of text read as above: the same bytes where they are valid UTF-8.
std::string TextToUtf8(std::string_view text);

// ---- Palettes ------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette);
// The palette selected before; a background palette takes no system colours of its own.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Maps the selected palette onto the system palette (8-bit screens); the number of entries
// that changed in it. Nothing to do on deeper screens: 0.
UINT RealizePalette(HDC hdc);
// The next realisation maps the palette afresh.
BOOL UnrealizeObject(HGDIOBJ object);
// The entry nearest to the colour: smallest sum of squared differences of red, green and blue,
// the lowest index on a tie.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// The stock objects exist for the whole run; deleting one does nothing. The null handle for an
// index that names none.
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_HOLLOW = 1;
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  std::uintptr_t lbHatch = 0;
};
// FALSE for a stock object or a handle that names no object.
BOOL DeleteObject(HGDIOBJ object);

}  // namespace win

namespace platform {

// The format of the screen, told once when the host starts (and when a test puts in another
// host); 640x480 at 32 bits until then.
void SetScreenFormat(ScreenFormat format);
ScreenFormat GetScreenFormat();

}  // namespace platform
