#include "config/owner_draw_control.h"

#include <algorithm>

#include "platform/user/controls.h"
#include "state/config_state.h"

namespace vistrel {

namespace {

constexpr win::COLORREF kFrameGrey = win::RGB(128, 128, 128);
constexpr win::COLORREF kSurfaceGrey = win::RGB(192, 192, 192);
constexpr int kLogoWidth = 335;
constexpr int kLogoHeight = 40;
constexpr std::size_t kMaxText = 255;
constexpr std::string_view kEffectsCaption = "Effects:";
constexpr std::string_view kMovementHeading = "Movement:";

win::HGDIOBJ Stock(int index) {
  return win::GetStockObject(index);
}

void FillGrey(const win::DRAWITEMSTRUCT& drawItem) {
  win::FillRect(drawItem.hDC, &drawItem.rcItem, win::HBRUSH(Stock(win::LTGRAY_BRUSH)));
}

// Text on an opaque grey cell, so that it melts into the surface.
void GreyText(win::HDC dc, int x, int y, std::string_view text) {
  win::SetBkColor(dc, kSurfaceGrey);
  // The length is passed explicitly, so the view need not end in a NUL.
  win::TextOut(dc, x, y, text.data(), static_cast<int>(std::min(text.size(), kMaxText)));
}

}  // namespace

void OwnerDrawControl::DrawBanner(const win::DRAWITEMSTRUCT& drawItem) {
  FillGrey(drawItem);
  win::HDC memory = win::CreateCompatibleDC(drawItem.hDC);
  win::HGDIOBJ previous = win::SelectObject(memory, ConfigState().LogoBitmap);
  win::BitBlt(drawItem.hDC, 0, 0, kLogoWidth, kLogoHeight, memory, 0, 0, win::SRCCOPY);
  // A bitmap can be selected into one device context at a time and cannot be deleted while
  // selected, so it is released here for the next banner and for ~DrawingResources.
  win::SelectObject(memory, previous);
  win::DeleteDC(memory);
}

void OwnerDrawControl::DrawPanel(const win::DRAWITEMSTRUCT& drawItem) {
  FillGrey(drawItem);
}

void OwnerDrawControl::DrawGroupFrame(const win::DRAWITEMSTRUCT& drawItem,
                                      std::string_view caption) {
  win::HDC dc = drawItem.hDC;
  int right = drawItem.rcItem.right, bottom = drawItem.rcItem.bottom;
  FillGrey(drawItem);
  // A grey outline with a white one a pixel below and to the right of it: an etched line.
  win::SelectObject(dc, Stock(win::LTGRAY_BRUSH));
  win::SelectObject(dc, ConfigState().framePen);
  // Right and bottom bounds are exclusive: in a 100 x 50 control this outline covers columns 0 to
  // 98 and rows 6 to 48, the white one columns 1 to 99 and rows 7 to 49.
  win::Rectangle(dc, 0, 6, right - 1, bottom - 1);
  // The hollow brush keeps the white rectangle from filling its inside, which would wipe out the
  // right and bottom grey lines.
  win::SelectObject(dc, Stock(win::NULL_BRUSH));
  win::SelectObject(dc, Stock(win::WHITE_PEN));
  win::Rectangle(dc, 1, 7, right, bottom);
  // Drawn last, so that the caption's opaque cell interrupts the top line.
  GreyText(dc, 5, -1, caption);
  if (caption == kEffectsCaption) GreyText(dc, 160, -1, kMovementHeading);
}

void OwnerDrawControl::DrawCheckBox(const win::DRAWITEMSTRUCT& drawItem, std::string_view label,
                                    bool ticked) {
  win::HDC dc = drawItem.hDC;
  // The grey brush clears the tick inside the box; the early return leaves the label from the
  // previous painting in place.
  if (drawItem.itemState & win::ODS_SELECTED) {
    win::SelectObject(dc, Stock(win::LTGRAY_BRUSH));
    win::SelectObject(dc, Stock(win::BLACK_PEN));
    win::Rectangle(dc, 0, 0, 12, 12);
    win::Rectangle(dc, 1, 1, 11, 11);
    return;
  }
  FillGrey(drawItem);
  GreyText(dc, 17, -1, label);
  win::SelectObject(dc, Stock(win::LTGRAY_BRUSH));
  win::SelectObject(dc, ConfigState().framePen);
  win::Rectangle(dc, 0, 0, 12, 12);
  // White along the left and top edges: a raised box.
  win::SelectObject(dc, Stock(win::WHITE_BRUSH));
  win::SelectObject(dc, Stock(win::WHITE_PEN));
  win::Rectangle(dc, 0, 0, 1, 11);
  win::Rectangle(dc, 0, 0, 11, 1);
  if (!ticked) return;
  win::SelectObject(dc, Stock(win::BLACK_PEN));
  win::MoveTo(dc, 2, 6);
  // LineTo leaves out its end point, so each corner is drawn by the segment that follows. The last
  // point, (3, 8), is already black from the stroke between (3, 9) and (3, 5).
  constexpr win::POINT kTick[] = {{2, 9}, {3, 9}, {3, 5}, {3, 9}, {9, 3}, {9, 2}, {3, 8}};
  for (win::POINT p : kTick)
    win::LineTo(dc, p.x, p.y);
}

// Overwrites both handles without looking at them, so one such object may be alive at a time.
DrawingResources::DrawingResources() {
  ConfigStateRecord& config = ConfigState();
  config.framePen = win::CreatePen(win::PS_SOLID, 0, kFrameGrey);
  config.LogoBitmap = win::LoadBitmap(0, "LogoBitmap");
}

DrawingResources::~DrawingResources() {
  ConfigStateRecord& config = ConfigState();
  if (config.LogoBitmap) win::DeleteObject(config.LogoBitmap);
  if (config.framePen) win::DeleteObject(config.framePen);
  config.LogoBitmap = win::HBITMAP{};
  config.framePen = win::HPEN{};
}

}  // namespace vistrel
