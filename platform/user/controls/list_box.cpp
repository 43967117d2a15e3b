// The "ListBox" class: a list of strings with one selected row, moved by the mouse and the
// keys, and a vertical scroll bar of its own.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/internal/control_base.h"

namespace win::internal {

namespace {

// Turns window messages into changes of one ListRecord per list box and paints the result straight
// away. Handle receives the messages and passes them to the mouse, key and list functions, which
// change the selection through Select and the scroll position mostly through SetTop. Measure works
// out the layout afresh from the client size, the item count and the top row, so painting and hit
// testing agree without a stored copy. A press sets drag, moves and timer ticks act on it, and
// MouseUp clears it, so these three must keep that order.
constexpr int kScrollBarWidth = 17;
constexpr int kTextMargin = 2;
// Held arrows and track presses repeat: first after a pause, then quickly.
constexpr UINT kRepeatTimer = 0x7FF0;
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatIntervalMs = 50;

// Serves both as the answer of BarPartAt and as the record of what the held button is doing. Rows
// selects, Thumb follows the pointer, and the line and page values repeat on the timer.
enum class Drag { None, Rows, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ListRecord : ClassRecord {
  HFONT font;
  std::vector<std::string> items;
  // An index into items, or -1 when no row is selected; the caret keeps its place even then.
  int selected = -1;
  int caret = 0;  // the row that shows the focus rectangle
  int top = 0;
  // Never below 1, because Measure, RowAt and FitWholeRows divide by it.
  int itemHeight = 1;
  bool focused = false;
  Drag drag = Drag::None;
  bool pointerOnPart = false;  // while a scroll bar part is held: the pointer is still on it
  // MouseUp compares this with the final selection, so a whole drag tells the parent once at most.
  int selectedAtPress = -1;
  int thumbGrab = 0;      // where in the thumb the pointer holds it
  LONG givenHeight = 0;   // of the client area, as made or resized by others
  LONG fittedHeight = 0;  // of the client area, as last fitted to whole rows
};

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

RECT Client(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  return client;
}

int Count(const ListRecord& l) {
  return static_cast<int>(l.items.size());
}

// Where the rows and the parts of the scroll bar lie, in client coordinates.
struct Layout {
  RECT rows;
  int visible = 1;  // whole rows that fit, at least one
  int maxTop = 0;
  bool bar = false;
  RECT strip, up, down, track, thumb;
  bool thumbShown = false;
};

// With a client height of 100 and rows of 16, 6 rows are visible, and 10 items give a maxTop of 4.
// The bar needs both WS_VSCROLL and more rows than fit. Without it the function returns early and
// leaves the bar's rectangles unfilled, so they mean something only when bar is true.
Layout Measure(HWND hwnd, const ListRecord& l) {
  Layout g;
  RECT client = Client(hwnd);
  g.visible = std::max<int>(client.bottom / l.itemHeight, 1);
  g.maxTop = std::max(Count(l) - g.visible, 0);
  g.bar = (StyleOf(hwnd) & WS_VSCROLL) && g.maxTop > 0;
  g.rows = client;
  if (!g.bar) return g;
  LONG w = client.right, h = client.bottom;
  g.rows.right = std::max<LONG>(w - kScrollBarWidth, 0);
  g.strip = {g.rows.right, 0, w, h};
  // A black line sets the bar off from the rows and the arrows off from the track.
  LONG box = std::min<LONG>(kScrollBarWidth - 1, h / 2);
  g.up = {g.strip.left + 1, 0, w, box};
  g.down = {g.strip.left + 1, h - box, w, h};
  // One pixel stays free beside each arrow box for the black line. At a height of 100 the boxes
  // are 16 high and the track runs from 17 to 83; the lower bound on its bottom keeps a short bar
  // from getting a negative track height.
  g.track = {g.strip.left + 1, box + 1, w, std::max<LONG>(h - box - 1, box + 1)};
  LONG trackHeight = g.track.bottom - g.track.top;
  LONG thumbHeight = kScrollBarWidth - 1;
  g.thumbShown = trackHeight >= thumbHeight;
  if (g.thumbShown) {
    // The division is sound because bar implies a maxTop above 0. With the track from 17 to 83, a
    // thumb of 16 and top 2 of 4, the thumb starts at 17 + 50 * 2 / 4 = 42.
    LONG thumbTop = g.track.top + (trackHeight - thumbHeight) * l.top / g.maxTop;
    g.thumb = {g.track.left, thumbTop, w, thumbTop + thumbHeight};
  }
  return g;
}

enum class Points { Up, Down };

// The arrow is a stack of one-pixel bars. A box 16 wide gives 17 / 3 = 5 bars, 1, 3, 5, 7 and 9
// pixels wide, and the pressed face moves them one pixel right and down.
void DrawArrow(HDC hdc, const RECT& box, Points points, Face face) {
  DrawFace(hdc, box, face, 1);
  bool pressed = face == Face::Pressed;
  LONG cx = (box.left + box.right) / 2 + (pressed ? 1 : 0);
  LONG rows = std::max<LONG>((box.right - box.left + 1) / 3, 1);
  LONG top = (box.top + box.bottom - rows) / 2 + (pressed ? 1 : 0);
  for (LONG k = 0; k < rows; ++k) {
    LONG half = points == Points::Up ? k : rows - 1 - k;
    FillSysColor(hdc, {cx - half, top + k, cx + half + 1, top + k + 1}, COLOR_BTNTEXT);
  }
}

void PaintBar(HDC hdc, const ListRecord& l, const Layout& g) {
  // The whole strip is filled first, and the gaps that the track and the arrow boxes leave
  // uncovered remain as the dividing lines.
  FillSysColor(hdc, g.strip, COLOR_WINDOWFRAME);
  FillSysColor(hdc, g.track, COLOR_SCROLLBAR);
  auto face = [&](Drag part) {
    return l.pointerOnPart && l.drag == part ? Face::Pressed : Face::Raised;
  };
  DrawArrow(hdc, g.up, Points::Up, face(Drag::LineUp));
  DrawArrow(hdc, g.down, Points::Down, face(Drag::LineDown));
  if (g.thumbShown) DrawFace(hdc, g.thumb, Face::Raised, 1);
}

void Paint(HWND hwnd, HDC hdc) {
  ListRecord* l = RecordOf<ListRecord>(hwnd);
  if (!l) return;
  Layout g = Measure(hwnd, *l);
  FontSelection font(hdc, l->font);
  FillRect(hdc, &g.rows, ControlColors(hwnd, hdc, CTLCOLOR_LISTBOX, COLOR_WINDOW));
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  // Read only after ControlColors has had the device context and after the grey of a disabled
  // control is set, so that restoring it below a selected row brings back the colour in force.
  COLORREF text = GetTextColor(hdc);
  SetBkMode(hdc, TRANSPARENT);
  for (int i = l->top; i < Count(*l); ++i) {
    LONG y = (i - l->top) * l->itemHeight;
    // A row that starts inside the client area is still drawn when only part of it fits, though
    // Measure does not count it as visible.
    if (y >= g.rows.bottom) break;
    RECT row{0, y, g.rows.right, y + l->itemHeight};
    if (i == l->selected) {
      FillSysColor(hdc, row, COLOR_HIGHLIGHT);
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    const std::string& item = l->items[static_cast<std::size_t>(i)];
    TextOut(hdc, kTextMargin, y, item.data(), static_cast<int>(item.size()));
    SetTextColor(hdc, text);
    if (l->focused && i == l->caret) DrawFocusRect(hdc, &row);
  }
  if (g.bar) PaintBar(hdc, *l, g);
}

// Paints at once instead of waiting for WM_PAINT, so callers must finish changing the record
// first. A hidden window skips this and shows its state at its next paint.
void Redraw(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  ClientDC dc(hwnd);
  Paint(hwnd, dc.get());
}

// Passing the current top is useful too: it pulls the list back in range after rows went away or
// the window grew. With 6 visible rows, going from 10 items to 9 turns a top of 4 into 3.
void SetTop(HWND hwnd, ListRecord& l, int top) {
  l.top = std::clamp(top, 0, Measure(hwnd, l).maxTop);
  Redraw(hwnd);
}

// Scrolls by the least that brings the row into view and leaves the redraw to the caller. With top
// 0 and 6 visible rows, index 8 gives a top of 3.
void EnsureVisible(HWND hwnd, ListRecord& l, int index) {
  int visible = Measure(hwnd, l).visible;
  if (index < l.top) {
    l.top = index;
  } else if (index >= l.top + visible) {
    l.top = index - visible + 1;
  }
  l.top = std::clamp(l.top, 0, Measure(hwnd, l).maxTop);
}

enum class Notify { No, Yes };

// An index of -1 clears the selection but leaves the caret and the scroll position alone; other
// values must be valid rows. The parent is told last, when the record and the picture already show
// the new row, and the record is not used after that.
void Select(HWND hwnd, int index, Notify notify) {
  ListRecord* l = RecordOf<ListRecord>(hwnd);
  if (!l) return;
  bool changed = l->selected != index;
  l->selected = index;
  if (index >= 0) {
    l->caret = index;
    EnsureVisible(hwnd, *l, index);
  }
  Redraw(hwnd);
  if (changed && notify == Notify::Yes && (StyleOf(hwnd) & LBS_NOTIFY)) {
    NotifyParent(hwnd, LBN_SELCHANGE);
  }
}

// Without LBS_NOINTEGRALHEIGHT the list box keeps only whole rows: of the height it was given,
// it takes as many as fit whole.
void FitWholeRows(HWND hwnd, ListRecord& l) {
  if (StyleOf(hwnd) & LBS_NOINTEGRALHEIGHT) return;
  RECT client = Client(hwnd), outer;
  GetWindowRect(hwnd, &outer);
  // Starts from the given height, not the current one, so repeated font changes do not shrink the
  // control step by step. A given height of 100 becomes 96 with rows of 16 and goes back to 100
  // with rows of 20. A height below one row is kept as it is.
  LONG rows =
      l.givenHeight >= l.itemHeight ? l.givenHeight - l.givenHeight % l.itemHeight : l.givenHeight;
  // Stored before SetWindowPos, because the WM_SIZE it causes is compared with this value. Set
  // later, the fitted height would be mistaken for one given by others.
  l.fittedHeight = rows;
  if (rows == client.bottom) return;
  // The outer height changes by the same amount as the client height, which keeps room for the
  // frame.
  SetWindowPos(hwnd, HWND{}, 0, 0, outer.right - outer.left,
               outer.bottom - outer.top + (rows - client.bottom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height of a row is the font's.
void TakeFont(HWND hwnd, ListRecord& l, HFONT font) {
  l.font = font;
  {
    // The inner block ends the device context before FitWholeRows may resize the window.
    ClientFontDC dc(hwnd, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc.get(), &tm);
    l.itemHeight = std::max<int>(tm.tmHeight, 1);
  }
  FitWholeRows(hwnd, l);
}

// The casts matter: std::tolower is undefined for a negative char, which letters outside ASCII can
// be.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The index may equal the count, which appends. Selection and caret move along with their strings
// when the new row lands at or above them; in an empty list the caret stays at 0, the new row. A
// null text becomes an empty item.
LRESULT Insert(HWND hwnd, ListRecord& l, int index, const char* text) {
  std::string item = text ? text : "";
  bool hadItems = !l.items.empty();
  l.items.insert(l.items.begin() + index, std::move(item));
  if (l.selected >= index) ++l.selected;
  if (hadItems && l.caret >= index) ++l.caret;
  Redraw(hwnd);
  return index;
}

LRESULT Delete(HWND hwnd, ListRecord& l, int index) {
  l.items.erase(l.items.begin() + index);
  if (l.selected == index) {
    l.selected = -1;
  } else if (l.selected > index) {
    --l.selected;
  }
  // A caret on the deleted row keeps its number and so lands on the row that followed; the clamp
  // handles the last row, and an empty list gives 0.
  if (l.caret > index) --l.caret;
  l.caret = std::clamp(l.caret, 0, std::max(Count(l) - 1, 0));
  SetTop(hwnd, l, l.top);
  return Count(l);
}

void KeyDown(HWND hwnd, ListRecord& l, WPARAM key, LPARAM) {
  if (l.items.empty()) return;
  // One row less than a full view, so that a page move keeps one row in sight: 6 visible rows move
  // by 5.
  int page = std::max(Measure(hwnd, l).visible - 1, 1);
  // With no row selected, the first move selects the row with the focus rectangle.
  int step = l.selected < 0 ? 0 : 1;
  int target;
  switch (static_cast<int>(key)) {
    case VK_UP:
      target = l.caret - step;
      break;
    case VK_DOWN:
      target = l.caret + step;
      break;
    case VK_PRIOR:
      target = l.caret - page;
      break;
    case VK_NEXT:
      target = l.caret + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = Count(l) - 1;
      break;
    default:
      return;
  }
  // The clamp makes Up on the first row choose that row again, which is no change and sends no
  // notification.
  Select(hwnd, std::clamp(target, 0, Count(l) - 1), Notify::Yes);
}

// A typed character selects the next row starting with it, going round past the end.
void Char(HWND hwnd, ListRecord& l, unsigned char c) {
  if (c < 0x20 || l.items.empty()) return;
  int count = Count(l);
  for (int k = 1; k <= count; ++k) {
    // The search starts after the caret and tries the caret's own row last. With 5 rows and the
    // caret on 3 the order is 4, 0, 1, 2, 3, so typing the same letter again steps through its
    // rows.
    int i = (l.caret + k) % count;
    const std::string& item = l.items[static_cast<std::size_t>(i)];
    if (!item.empty() && std::tolower(static_cast<unsigned char>(item[0])) == std::tolower(c)) {
      Select(hwnd, i, Notify::Yes);
      return;
    }
  }
}

// Needs at least one item, since the clamp's upper bound is the last row. With rows of 16, y = -1
// names the row just above the top one and y = -17 the one above that; selecting such a row during
// a drag scrolls the list.
int RowAt(const ListRecord& l, LONG y) {
  // Floor division, so that points above the rows name the rows above the top one.
  LONG row = y >= 0 ? y / l.itemHeight : -((-y + l.itemHeight - 1) / l.itemHeight);
  return std::clamp(l.top + static_cast<int>(row), 0, Count(l) - 1);
}

// One step of a held scroll bar part.
void ScrollStep(HWND hwnd, ListRecord& l) {
  Layout g = Measure(hwnd, l);
  int page = std::max(g.visible - 1, 1);
  switch (l.drag) {
    case Drag::LineUp:
      SetTop(hwnd, l, l.top - 1);
      break;
    case Drag::LineDown:
      SetTop(hwnd, l, l.top + 1);
      break;
    case Drag::PageUp:
      SetTop(hwnd, l, l.top - page);
      break;
    case Drag::PageDown:
      SetTop(hwnd, l, l.top + page);
      break;
    default:
      break;
  }
}

// The part of the scroll bar under a point, as the drag it starts.
Drag BarPartAt(const Layout& g, POINT p) {
  if (PtInRect(&g.up, p)) return Drag::LineUp;
  if (PtInRect(&g.down, p)) return Drag::LineDown;
  // Tested before the track, because the thumb lies within it.
  if (g.thumbShown && PtInRect(&g.thumb, p)) return Drag::Thumb;
  if (PtInRect(&g.track, p)) {
    return g.thumbShown && p.y >= g.thumb.bottom ? Drag::PageDown : Drag::PageUp;
  }
  return Drag::None;
}

void MouseDown(HWND hwnd, UINT message, POINT p) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Looked up only after SetFocus, which runs focus handlers that may change or destroy the
  // window.
  ListRecord* l = RecordOf<ListRecord>(hwnd);
  if (!l) return;
  Layout g = Measure(hwnd, *l);
  if (g.bar && PtInRect(&g.strip, p)) {
    l->drag = BarPartAt(g, p);
    if (l->drag == Drag::None) return;
    SetCapture(hwnd);
    l->pointerOnPart = true;
    // Keeps the distance between pointer and thumb top, so the thumb does not jump when the drag
    // starts.
    l->thumbGrab = p.y - g.thumb.top;
    if (l->drag != Drag::Thumb) {
      ScrollStep(hwnd, *l);
      SetTimer(hwnd, kRepeatTimer, kRepeatDelayMs, nullptr);
    }
    Redraw(hwnd);
    return;
  }
  if (l->items.empty()) return;
  l->drag = Drag::Rows;
  l->selectedAtPress = l->selected;
  SetCapture(hwnd);
  // The parent is not told yet: the row may still change while the button is held, and MouseUp
  // reports the outcome.
  Select(hwnd, RowAt(*l, p.y), Notify::No);
  if (message == WM_LBUTTONDBLCLK && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_DBLCLK);
}

// A held part of the scroll bar acts while the pointer is on it; the track stops paging once
// the thumb has reached the pointer.
void FollowPointer(HWND hwnd, ListRecord& l, POINT p) {
  // Measured again on each call, because a page step moves the thumb. Once it lies under the
  // pointer the part found is Thumb, no longer PageDown or PageUp, and the paging pauses.
  bool on = BarPartAt(Measure(hwnd, l), p) == l.drag;
  if (on == l.pointerOnPart) return;
  l.pointerOnPart = on;
  Redraw(hwnd);
}

// A timer message carries no position, so the pointer is asked for. The timer keeps running while
// the pointer is off the part, which lets scrolling resume on its return; setting it again under
// the same id replaces the long first delay with the short one.
void Repeat(HWND hwnd, ListRecord& l) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  FollowPointer(hwnd, l, p);
  if (l.pointerOnPart) ScrollStep(hwnd, l);
  SetTimer(hwnd, kRepeatTimer, kRepeatIntervalMs, nullptr);
}

void MouseMove(HWND hwnd, ListRecord& l, POINT p) {
  Layout g = Measure(hwnd, l);
  switch (l.drag) {
    case Drag::Rows:
      Select(hwnd, RowAt(l, p.y), Notify::No);
      break;
    case Drag::Thumb: {
      LONG span = (g.track.bottom - g.track.top) - (g.thumb.bottom - g.thumb.top);
      if (span <= 0) break;
      LONG offset = std::clamp<LONG>(p.y - l.thumbGrab - g.track.top, 0, span);
      // Adding half the span rounds to the nearest row. With a span of 50 and maxTop 4, an offset
      // of 18 gives 97 / 50 = 1 and an offset of 19 gives 101 / 50 = 2.
      SetTop(hwnd, l, static_cast<int>((offset * g.maxTop + span / 2) / span));
      break;
    }
    case Drag::None:
      break;
    default:
      FollowPointer(hwnd, l, p);
      break;
  }
}

void MouseUp(HWND hwnd, ListRecord& l) {
  Drag drag = l.drag;
  if (drag == Drag::None) return;
  // Cleared before the capture is released and the parent is told, so that a loss of focus caused
  // by the parent's answer finds no drag to end again.
  l.drag = Drag::None;
  l.pointerOnPart = false;
  KillTimer(hwnd, kRepeatTimer);
  ReleaseCapture();
  Redraw(hwnd);
  if (drag == Drag::Rows && l.selected != l.selectedAtPress && (StyleOf(hwnd) & LBS_NOTIFY)) {
    NotifyParent(hwnd, LBN_SELCHANGE);
  }
}

void SetFocused(HWND hwnd, bool focused) {
  ListRecord* l = RecordOf<ListRecord>(hwnd);
  if (!l) return;
  l->focused = focused;
  // Losing the focus ends a drag as a release would, including the stopped timer and a due
  // LBN_SELCHANGE.
  if (!focused && l->drag != Drag::None) MouseUp(hwnd, *l);
  Redraw(hwnd);
  NotifyParent(hwnd, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// Checks the full width of wParam. Where that is 64 bits, a value of 2^32 would become 0 once cut
// to an int and pass for the first row.
bool ValidIndex(const ListRecord& l, WPARAM wParam) {
  auto index = static_cast<std::intptr_t>(wParam);
  return index >= 0 && index < Count(l);
}

LRESULT Handle(HWND hwnd, ListRecord& l, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  switch (message) {
    case WM_CREATE:
      // Must come before TakeFont, which fits the window to whole rows from this height.
      l.givenHeight = Client(hwnd).bottom;
      TakeFont(hwnd, l, HFONT{});
      return 0;
    case WM_SIZE:
      // A size the list box did not fit itself to was given by others.
      if (LONG height = HIWORD(static_cast<std::uintptr_t>(lParam)); height != l.fittedHeight) {
        l.givenHeight = height;
        FitWholeRows(hwnd, l);
      }
      // The record is fetched again because fitting may have resized the window and run other
      // handlers. SetTop then brings top back in range for the new height.
      if (ListRecord* now = RecordOf<ListRecord>(hwnd)) SetTop(hwnd, *now, now->top);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETFONT:
      TakeFont(hwnd, l, FontFromParam(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsWindowEnabled(hwnd)) MouseDown(hwnd, message, p);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, l, p);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(hwnd, l);
      return 0;
    case WM_TIMER:
      if (wParam != kRepeatTimer || l.drag == Drag::None) break;
      Repeat(hwnd, l);
      return 0;
    case LB_ADDSTRING: {
      auto at = l.items.end();
      if (StyleOf(hwnd) & LBS_SORT) {
        std::string item = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Places the item after those equal to it, so equal strings keep the order in which they
        // were added. The search relies on the items already being in this order.
        at = std::upper_bound(l.items.begin(), l.items.end(), item, LessIgnoringCase);
      }
      return Insert(hwnd, l, static_cast<int>(at - l.items.begin()),
                    reinterpret_cast<const char*>(lParam));
    }
    case LB_INSERTSTRING:
      if (index == -1) index = Count(l);
      if (index < 0 || index > Count(l)) return LB_ERR;
      return Insert(hwnd, l, index, reinterpret_cast<const char*>(lParam));
    case LB_DELETESTRING:
      return ValidIndex(l, wParam) ? Delete(hwnd, l, index) : LB_ERR;
    case LB_RESETCONTENT:
      l.items.clear();
      l.selected = -1;
      l.caret = l.top = 0;
      Redraw(hwnd);
      return 0;
    case LB_SETCURSEL:
      if (index == -1) {
        Select(hwnd, -1, Notify::No);
        // LB_ERR is the answer to clearing the selection even though it succeeded.
        return LB_ERR;
      }
      if (!ValidIndex(l, wParam)) return LB_ERR;
      Select(hwnd, index, Notify::No);
      return index;
    case LB_GETCURSEL:
      return l.selected;
    case LB_GETTEXT: {
      if (!ValidIndex(l, wParam) || !lParam) return LB_ERR;
      const std::string& item = l.items[static_cast<std::size_t>(index)];
      // The caller's buffer must hold the text and its terminating zero, one byte more than
      // LB_GETTEXTLEN reports.
      std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
      return static_cast<LRESULT>(item.size());
    }
    case LB_GETTEXTLEN:
      if (!ValidIndex(l, wParam)) return LB_ERR;
      return static_cast<LRESULT>(l.items[static_cast<std::size_t>(index)].size());
    case LB_GETCOUNT:
      return Count(l);
    case LB_GETTOPINDEX:
      return l.top;
    case LB_SETTOPINDEX:
      if (!ValidIndex(l, wParam)) return LB_ERR;
      // The row asked for comes out on top only if enough rows follow it: with 10 items and 6
      // visible, index 9 gives a top of 4.
      SetTop(hwnd, l, index);
      return 0;
    case LB_GETITEMHEIGHT:
      return l.itemHeight;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<ListRecord> kListBox{
    .paint = Paint,
    .setFocused = SetFocused,
    .keyDown = KeyDown,
    .typed = Char,
    .handle = Handle,
};

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(kListBox, hwnd, message, wParam, lParam);
}

}  // namespace win::internal
