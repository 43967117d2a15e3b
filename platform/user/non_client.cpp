// Frames and caption bars in the flat look of Windows 3.1, and moving windows by the caption.
#include <string>

#include "platform/user/controls.h"
#include "platform/user/internal/non_client.h"
#include "platform/user/internal/user_state.h"

namespace win::internal {

namespace {

// A brush of a system colour for one drawing call.
class ColorBrush {
 public:
  explicit ColorBrush(int color) : brush_(CreateSolidBrush(GetSysColor(color))) {}
  ColorBrush(const ColorBrush&) = delete;
  ColorBrush& operator=(const ColorBrush&) = delete;
  ~ColorBrush() { DeleteObject(brush_); }
  HBRUSH get() const { return brush_; }

 private:
  HBRUSH brush_;
};

void Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int color) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, ColorBrush(color).get());
}

void Frame(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int color) {
  RECT r{left, top, right, bottom};
  FrameRect(dc, &r, ColorBrush(color).get());
}

// A frame of `width` pixels: black lines outside and inside, the band between them in color.
void DrawBandFrame(HDC dc, LONG w, LONG h, LONG width, int color) {
  Frame(dc, 0, 0, w, h, COLOR_WINDOWFRAME);
  Fill(dc, 1, 1, w - 1, width - 1, color);
  Fill(dc, 1, h - width + 1, w - 1, h - 1, color);
  Fill(dc, 1, width - 1, width - 1, h - width + 1, color);
  Fill(dc, w - width + 1, width - 1, w - 1, h - width + 1, color);
  Frame(dc, width - 1, width - 1, w - width + 1, h - width + 1, COLOR_WINDOWFRAME);
}

// The system-menu box: a grey square holding a bar like the space bar that opens the menu.
void DrawSystemBox(HDC dc, LONG left, LONG top, LONG size) {
  Fill(dc, left, top, left + size, top + size, COLOR_BTNFACE);
  LONG barLeft = left + size / 6, barRight = left + size - size / 6 - 1;
  LONG barTop = top + size / 2 - 2, barBottom = barTop + 3;
  Fill(dc, barLeft + 1, barTop + 1, barRight + 1, barBottom + 1, COLOR_BTNSHADOW);
  Fill(dc, barLeft, barTop, barRight, barBottom, COLOR_BTNHIGHLIGHT);
  Frame(dc, barLeft, barTop, barRight, barBottom, COLOR_WINDOWFRAME);
}

// The title in the system font, centred in the caption bar, cut to what fits.
void DrawTitle(HDC dc, std::string title, const RECT& area, bool active) {
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  LONG width = area.right - area.left;
  SIZE extent;
  GetTextExtentPoint(dc, title.data(), static_cast<int>(title.size()), &extent);
  while (!title.empty() && extent.cx > width) {
    title.pop_back();
    GetTextExtentPoint(dc, title.data(), static_cast<int>(title.size()), &extent);
  }
  TextOut(dc, area.left + (width - extent.cx) / 2,
          area.top + (area.bottom - area.top - extent.cy) / 2, title.data(),
          static_cast<int>(title.size()));
  SelectObject(dc, oldFont);
}

}  // namespace

void PaintNonClient(HWND hwnd, bool active) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return;
  FrameKind kind = FrameOf(w->style, w->exStyle);
  if (kind == FrameKind::None) return;
  LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  LONG frame = ClientInsets(*w).left;
  bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
  bool systemBox = caption && (w->style & WS_SYSMENU);
  std::string title = w->title;
  HDC dc = GetWindowDC(hwnd);
  switch (kind) {
    case FrameKind::Thin:
      Frame(dc, 0, 0, width, height, COLOR_WINDOWFRAME);
      break;
    case FrameKind::Sizing:
      DrawBandFrame(dc, width, height, frame, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
      break;
    case FrameKind::Dialog:
      DrawBandFrame(dc, width, height, frame, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
      break;
    case FrameKind::None:
      break;
  }
  if (caption) {
    LONG bar = GetSystemMetrics(SM_CYCAPTION) - 1;
    Fill(dc, frame, frame, width - frame, frame + bar,
         active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    Fill(dc, frame, frame + bar, width - frame, frame + bar + 1, COLOR_WINDOWFRAME);
    LONG titleLeft = frame;
    if (systemBox) {
      DrawSystemBox(dc, frame, frame, bar);
      Fill(dc, frame + bar, frame, frame + bar + 1, frame + bar, COLOR_WINDOWFRAME);
      titleLeft = frame + bar + 1;
    }
    DrawTitle(dc, title, {titleLeft, frame, width - frame, frame + bar}, active);
  }
  ReleaseDC(hwnd, dc);
}

void TrackMove(HWND hwnd, POINT start) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return;
  const RECT original = w->rect;
  auto moveTo = [&](POINT p) {
    SetWindowPos(hwnd, HWND{}, original.left + (p.x - start.x), original.top + (p.y - start.y), 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  SetCapture(hwnd);
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    MSG m;
    if (!PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      // The button went up before the move took the mouse, where no window heard it (the
      // pointer ran ahead of the window): the move ends where the pointer is.
      if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
        POINT at;
        GetCursorPos(&at);
        moveTo(at);
        break;
      }
      platform::WaitForWork();
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    bool mouse = (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    bool key = m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE || m.message == WM_LBUTTONUP ||
        m.message == WM_NCLBUTTONUP) {
      moveTo(m.pt);
      if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    } else if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) &&
               m.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
      moveTo(start);
      break;
    } else if (!mouse && !key) {
      // Mouse and keyboard belong to the move; everything else goes on as usual.
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace win::internal
