// What a window does with a message it does not handle itself.
#include <algorithm>
#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/internal/non_client.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace win {

using internal::WindowOrMisuse;

namespace {

// Supplies the standard answer to window messages: it stores the title, paints the frame and
// background, picks the cursor and turns frame clicks into commands. HitTest names the part under
// a screen point, and later mouse messages carry that name back. A press on the caption becomes
// SC_MOVE and starts TrackMove. A double click on the system box, or Alt+F4, becomes SC_CLOSE,
// then WM_CLOSE, and ends in DestroyWindow. Each stage is a message of its own, so a window can
// step in at any of them.
LRESULT HitTest(internal::WindowObject& w, POINT screen) {
  RECT outer = internal::ScreenRect(w);
  if (!PtInRect(&outer, screen)) return HTNOWHERE;
  POINT origin = internal::ClientOrigin(w);
  RECT client;
  GetClientRect(w.self, &client);
  OffsetRect(&client, origin.x, origin.y);
  if (PtInRect(&client, screen)) return HTCLIENT;
  bool caption = (w.style & WS_CAPTION) == WS_CAPTION;
  if (caption && screen.y < client.top && screen.y >= client.top - GetSystemMetrics(SM_CYCAPTION)) {
    bool systemBox =
        (w.style & WS_SYSMENU) && screen.x < client.left + GetSystemMetrics(SM_CYCAPTION);
    return systemBox ? HTSYSMENU : HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  internal::WindowObject* w = WindowOrMisuse(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) w->title = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT: {
      w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (w->topLevel()) platform::SceneChanged();
      // WS_CAPTION consists of two bits, one of them shared with plain borders, so both must be
      // present.
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        internal::PaintNonClient(hwnd, internal::State().active == hwnd);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      // The size in wParam includes the terminating zero. A buffer of 4 gets "Hel" from "Hello";
      // the check for 0 above keeps the subtraction from wrapping round.
      std::size_t n = std::min<std::size_t>(w->title.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->title.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->title.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off because they can carry extra data, as the HTCAPTION added
      // to SC_MOVE below does.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      if ((wParam & 0xFFF0) == SC_MOVE) {
        internal::TrackMove(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTCAPTION)) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // The system-menu box closes its window at a double click.
      if (wParam == static_cast<WPARAM>(HTSYSMENU)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window.
      if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29))) {
        // Posted and not sent, so that handling of the key message ends before the window is
        // destroyed.
        PostMessage(internal::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_ACTIVATE:
      // Focus that is already on a child stays there when the window is activated.
      if (LOWORD(wParam) != WA_INACTIVE && !IsChild(hwnd, GetFocus())) SetFocus(hwnd);
      return 0;
    case WM_PAINT: {
      internal::PaintNonClient(hwnd, internal::State().active == hwnd);
      PAINTSTRUCT paint;
      // Nothing is drawn between the two calls, but the pair marks the area as painted; without it
      // WM_PAINT would keep coming.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The result 0 reports that the background was not erased.
      if (!w->background) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      // The class background may be a system colour number plus one in place of a real brush, so
      // it is converted first.
      FillRect(HandleFromParam<HDC>(wParam), &client, SysColorBrushOf(w->background));
      return 1;
    }
    case WM_NCHITTEST:
      return HitTest(*w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR: {
      // The parent may choose first; the class cursor is for the client area.
      if (HWND parent = GetParent(hwnd); parent && SendMessage(parent, message, wParam, lParam)) {
        return TRUE;
      }
      if (LOWORD(lParam) != HTCLIENT) {
        // Over the frame the arrow replaces whatever cursor the client area had set.
        SetCursor(LoadCursor(0, IDC_ARROW));
        return FALSE;
      }
      if (w->cursor) {
        SetCursor(w->cursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCPAINT:
      internal::PaintNonClient(hwnd, internal::State().active == hwnd);
      return 0;
    case WM_NCACTIVATE:
      // Takes the active state from the message itself, where the other cases compare the window
      // with the stored active one.
      internal::PaintNonClient(hwnd, wParam != FALSE);
      return TRUE;
    case WM_SIZE:
      // A new size gives a top-level window a new surface, and the frame moves with the edges.
      internal::PaintNonClient(hwnd, internal::State().active == hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;  // activate
    default:
      return 0;
  }
}

}  // namespace win
