// Rectangles, non-client geometry and system metrics.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/host/host.h"
#include "platform/user/internal/non_client.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/user.h"

namespace win {

// Does arithmetic on rectangles whose right and bottom edges lie outside them, answers system
// metrics, and turns window styles into frame widths and screen positions. FrameOf picks a frame
// kind, InsetsFor gives it a width through GetSystemMetrics, and both AdjustWindowRectEx and
// ClientInsets build on that, so a window sized for a client area matches the client area measured
// later. ScreenRect and ClientOrigin call each other, climbing one parent per round until a
// top-level window ends the climb.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
  return SetRect(rect, 0, 0, 0, 0);
}

BOOL IsRectEmpty(const RECT* rect) {
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b) {
  if (!result || !a || !b) return FALSE;
  // Rectangles that do not meet give an inverted one: {0,0,10,10} and {20,0,30,10} give left 20
  // and right 10, which the empty test below catches.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *result = {};
    return FALSE;
  }
  *result = r;
  return TRUE;
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b) {
  if (!result || !a || !b) return FALSE;
  // An empty rectangle is left out, so its coordinates cannot stretch the union: {0,0,0,0} with
  // {50,50,60,60} gives the second unchanged.
  if (IsRectEmpty(a)) {
    *result = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *result = *a;
  } else {
    *result = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(result);
}

BOOL PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

int GetSystemMetrics(int index) {
  const platform::ScreenFormat screen = platform::GetScreenFormat();
  // A lambda, so the backend is asked for its monitors only by the metrics that need them.
  const auto monitors = [] {
    return platform::HaveBackend() ? platform::ActiveBackend().Monitors()
                                   : std::vector<platform::Monitor>{};
  };
  switch (index) {
    case SM_CXSCREEN:
      return screen.width;
    case SM_CYSCREEN:
      return screen.height;
    case SM_XVIRTUALSCREEN:
      return platform::VirtualScreen(monitors()).left;
    case SM_YVIRTUALSCREEN:
      return platform::VirtualScreen(monitors()).top;
    case SM_CXVIRTUALSCREEN: {
      const RECT all = platform::VirtualScreen(monitors());
      return all.right - all.left;
    }
    case SM_CYVIRTUALSCREEN: {
      const RECT all = platform::VirtualScreen(monitors());
      return all.bottom - all.top;
    }
    case SM_CMONITORS:
      return std::max<int>(static_cast<int>(monitors().size()), 1);
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 4;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    default:
      return 0;
  }
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  // With WS_CAPTION and WS_THICKFRAME the insets are 4, and 24 at the top, so {0,0,100,100} grows
  // to {-4,-24,104,104}. The unnamed BOOL plays no part.
  RECT insets = internal::InsetsFor(style, exStyle);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

namespace internal {

FrameKind FrameOf(DWORD style, DWORD exStyle) {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. A window with both fails this comparison
  // and goes on to the tests below, whose order decides which frame wins.
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME) {
    return FrameKind::Dialog;
  }
  if (style & WS_THICKFRAME) return FrameKind::Sizing;
  if (style & WS_BORDER) return FrameKind::Thin;
  return FrameKind::None;
}

RECT InsetsFor(DWORD style, DWORD exStyle) {
  int frame = 0;
  switch (FrameOf(style, exStyle)) {
    case FrameKind::Dialog:
      frame = GetSystemMetrics(SM_CXDLGFRAME);
      break;
    case FrameKind::Sizing:
      frame = GetSystemMetrics(SM_CXFRAME);
      break;
    case FrameKind::Thin:
      frame = GetSystemMetrics(SM_CXBORDER);
      break;
    case FrameKind::None:
      break;
  }
  // Both bits must be set; testing for nonzero would give a caption to a window with only
  // WS_BORDER.
  bool caption = (style & WS_CAPTION) == WS_CAPTION;
  int top = frame + (caption ? GetSystemMetrics(SM_CYCAPTION) : 0);
  return {frame, top, frame, frame};
}

RECT ClientInsets(const WindowObject& w) {
  return InsetsFor(w.style, w.exStyle);
}

RECT ScreenRect(const WindowObject& w) {
  RECT r = w.rect;
  if (!w.topLevel()) {
    // The rectangle is relative to the parent's client area, hence the shift by its origin. If the
    // parent is gone, the rectangle is returned unshifted.
    if (WindowObject* parent = WindowIfAlive(w.parent)) {
      POINT origin = ClientOrigin(*parent);
      OffsetRect(&r, origin.x, origin.y);
    }
  }
  return r;
}

POINT ClientOrigin(const WindowObject& w) {
  RECT screen = ScreenRect(w);
  RECT insets = ClientInsets(w);
  return {screen.left + insets.left, screen.top + insets.top};
}

HWND TopLevelOf(HWND hwnd) {
  WindowObject* w = WindowIfAlive(hwnd);
  // A dead handle anywhere on the way up ends the loop with null, so the answer is then the null
  // handle.
  while (w && !w->topLevel())
    w = WindowIfAlive(w->parent);
  return w ? w->self : HWND{};
}

}  // namespace internal
}  // namespace win
