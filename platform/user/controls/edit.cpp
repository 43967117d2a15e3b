// The "Edit" class: a single-line text field with a caret, a selection, password characters
// and horizontal scrolling. Positions are byte offsets into the text that fall on character
// boundaries (as DecodeCharacter reads the text), so the caret and the selection never split a
// character.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/dialogs.h"
#include "platform/user/internal/control_base.h"

namespace win::internal {

namespace {

constexpr std::size_t kDefaultLimit = 30000;
// Stands in when EM_LIMITTEXT passes zero, and caps larger requests.
constexpr std::size_t kNoLimit = 0x7FFFFFFE;
// Blank pixels left and right of the text, inside the border.
constexpr int kMargin = 2;

struct EditRecord : ClassRecord {
  HFONT font;
  std::string text;
  std::size_t anchor = 0;  // where the selection started; the caret is its other end
  std::size_t caret = 0;
  std::size_t first = 0;  // the first character shown
  std::size_t limit = kDefaultLimit;
  char passwordChar = 0;
  bool focused = false;
  bool mouseDown = false;
};

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

// What the field shows for the bytes [from, to) of text: the text, or one password character
// for each of its characters.
std::string ShownText(const EditRecord& e, std::string_view text, std::size_t from,
                      std::size_t to) {
  std::string_view part = text.substr(from, to - from);
  if (!e.passwordChar) return std::string(part);
  std::string shown;
  for (std::size_t at = 0; at < part.size(); at = NextCharacter(part, at))
    shown += e.passwordChar;
  return shown;
}

// offsets[i]: where the character at byte i starts, from the start of the text, and the same
// for the bytes inside it; one more entry for the end. Text widths are the sums of the
// characters' advances.
std::vector<int> Offsets(HDC hdc, const EditRecord& e, std::string_view text) {
  std::map<char32_t, int> widths;
  std::vector<int> offsets(text.size() + 1, 0);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = NextCharacter(text, at);
    auto [width, added] = widths.try_emplace(DecodeCharacter(text.substr(at)).code);
    if (added) {
      std::string shown = ShownText(e, text, at, next);
      SIZE size;
      GetTextExtentPoint(hdc, shown.data(), static_cast<int>(shown.size()), &size);
      width->second = size.cx;
    }
    std::fill(offsets.begin() + static_cast<std::ptrdiff_t>(at) + 1,
              offsets.begin() + static_cast<std::ptrdiff_t>(next), offsets[at]);
    offsets[next] = offsets[at] + width->second;
    at = next;
  }
  return offsets;
}

int TextWidth(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  return std::max<int>(client.right - 2 * kMargin, 0);
}

// Scrolls as little as keeps the caret inside the field, and no further right than fills it.
void KeepCaretVisible(HWND hwnd, EditRecord& e, const std::vector<int>& offsets) {
  if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
    e.first = 0;
    return;
  }
  int width = TextWidth(hwnd);
  e.first = std::min(e.first, e.caret);
  while (e.first < e.caret && offsets[e.caret] - offsets[e.first] > width)
    e.first = NextCharacter(e.text, e.first);
  while (e.first > 0 && offsets.back() - offsets[PreviousCharacter(e.text, e.first)] <= width)
    e.first = PreviousCharacter(e.text, e.first);
}

void Paint(HWND hwnd, HDC hdc, const EditRecord& e, const std::vector<int>& offsets) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, ControlColors(hwnd, hdc, CTLCOLOR_EDIT, COLOR_WINDOW));
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  int top = std::max<int>((client.bottom - tm.tmHeight) / 2, 0);
  int base = kMargin - offsets[e.first];
  SetBkMode(hdc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  auto draw = [&](std::size_t from, std::size_t to) {
    std::string shown = ShownText(e, e.text, from, to);
    TextOut(hdc, base + offsets[from], top, shown.data(), static_cast<int>(shown.size()));
  };
  draw(e.first, e.text.size());
  bool showSelection = e.focused || (StyleOf(hwnd) & ES_NOHIDESEL);
  std::size_t low = std::max(std::min(e.anchor, e.caret), e.first);
  std::size_t high = std::max(e.anchor, e.caret);
  if (showSelection && low < high) {
    RECT band{base + offsets[low], top, base + offsets[high], top + tm.tmHeight};
    FillSysColor(hdc, band, COLOR_HIGHLIGHT);
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    draw(low, high);
  }
  if (e.focused) PatBlt(hdc, base + offsets[e.caret], top, 1, tm.tmHeight, DSTINVERT);
}

// Scrolls to the caret and draws the field as it now is.
void Refresh(HWND hwnd) {
  EditRecord* e = RecordOf<EditRecord>(hwnd);
  if (!e) return;
  ClientFontDC dc(hwnd, e->font);
  std::vector<int> offsets = Offsets(dc.get(), *e, e->text);
  KeepCaretVisible(hwnd, *e, offsets);
  if (IsWindowVisible(hwnd)) Paint(hwnd, dc.get(), *e, offsets);
}

void StoreText(HWND hwnd, EditRecord& e) {
  // The window's own text follows, so that every reader of it sees the field's text.
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
}

enum class By { User, Program };

// Puts text in place of the selection, as much of it as the limit lets in and, without
// ES_AUTOHSCROLL, as fits the field's width. Text the field cannot take is reported to the
// parent with EN_MAXTEXT, and when the user typed it, with a beep; a change with EN_CHANGE.
void ReplaceSelection(HWND hwnd, std::string_view insert, By by) {
  EditRecord* e = RecordOf<EditRecord>(hwnd);
  if (!e) return;
  insert = insert.substr(0, insert.find_first_of("\r\n"));
  std::size_t low = std::min(e->anchor, e->caret), high = std::max(e->anchor, e->caret);
  std::size_t kept = e->text.size() - (high - low);
  std::size_t room = e->limit > kept ? e->limit - kept : 0;
  bool cut = insert.size() > room;
  std::string taken(insert.substr(0, room));
  // The limit counts bytes, but a character goes in whole or not at all.
  if (cut) taken.resize(CharacterStart(insert, room));
  if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
    ClientFontDC dc(hwnd, e->font);
    int width = TextWidth(hwnd);
    auto fits = [&] {
      std::string next = e->text;
      next.replace(low, high - low, taken);
      return Offsets(dc.get(), *e, next).back() <= width;
    };
    while (!taken.empty() && !fits()) {
      taken.resize(PreviousCharacter(taken, taken.size()));
      cut = true;
    }
  }
  bool changed = !taken.empty() || low < high;
  if (changed) {
    e->text.replace(low, high - low, taken);
    e->anchor = e->caret = low + taken.size();
    StoreText(hwnd, *e);
    Refresh(hwnd);
  }
  if (cut) {
    NotifyParent(hwnd, EN_MAXTEXT);
    if (by == By::User) MessageBeep(MB_OK);
  }
  if (changed) NotifyParent(hwnd, EN_CHANGE);
}

enum class Extend { No, Yes };

void MoveCaret(HWND hwnd, std::size_t to, Extend extend) {
  EditRecord* e = RecordOf<EditRecord>(hwnd);
  if (!e) return;
  e->caret = std::min(to, e->text.size());
  if (extend == Extend::No) e->anchor = e->caret;
  Refresh(hwnd);
}

void KeyDown(HWND hwnd, EditRecord& e, WPARAM key, LPARAM) {
  Extend extend = GetKeyState(VK_SHIFT) < 0 ? Extend::Yes : Extend::No;
  std::size_t low = std::min(e.anchor, e.caret), high = std::max(e.anchor, e.caret);
  bool collapse = extend == Extend::No && low < high;
  switch (static_cast<int>(key)) {
    case VK_LEFT:
      MoveCaret(hwnd, collapse ? low : PreviousCharacter(e.text, e.caret), extend);
      break;
    case VK_RIGHT:
      MoveCaret(hwnd, collapse ? high : NextCharacter(e.text, e.caret), extend);
      break;
    case VK_HOME:
      MoveCaret(hwnd, 0, extend);
      break;
    case VK_END:
      MoveCaret(hwnd, e.text.size(), extend);
      break;
    case VK_DELETE:
      if (low == high && e.caret < e.text.size()) e.anchor = NextCharacter(e.text, e.caret);
      ReplaceSelection(hwnd, "", By::User);
      break;
    default:
      break;
  }
}

void Char(HWND hwnd, EditRecord& e, unsigned char c) {
  if (c == '\b') {
    if (e.anchor == e.caret && e.caret > 0) e.anchor = PreviousCharacter(e.text, e.caret);
    ReplaceSelection(hwnd, "", By::User);
  } else if (c >= 0x20 && c != 0x7F) {
    char typed = static_cast<char>(c);
    ReplaceSelection(hwnd, std::string_view(&typed, 1), By::User);
  }
}

// The character boundary nearest to x in client coordinates.
std::size_t IndexAt(HWND hwnd, const EditRecord& e, int x) {
  ClientFontDC dc(hwnd, e.font);
  std::vector<int> offsets = Offsets(dc.get(), e, e.text);
  int target = x - kMargin + offsets[e.first];
  auto after = std::lower_bound(offsets.begin(), offsets.end(), target);
  if (after == offsets.end()) return e.text.size();
  auto index = static_cast<std::size_t>(after - offsets.begin());
  if (index > 0 && target - offsets[index - 1] < *after - target) --index;
  // A byte inside a character has the offset of the character's start: snap to that start.
  return CharacterStart(e.text, index);
}

void MouseDown(HWND hwnd, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EditRecord* e = RecordOf<EditRecord>(hwnd);
  if (!e) return;
  e->mouseDown = true;
  SetCapture(hwnd);
  Extend extend = GetKeyState(VK_SHIFT) < 0 ? Extend::Yes : Extend::No;
  MoveCaret(hwnd, IndexAt(hwnd, *e, GET_X_LPARAM(lParam)), extend);
}

LRESULT GetSelection(const EditRecord& e, WPARAM wParam, LPARAM lParam) {
  auto low = static_cast<DWORD>(std::min(e.anchor, e.caret));
  auto high = static_cast<DWORD>(std::max(e.anchor, e.caret));
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = low;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = high;
  // The result packs the end above the start, 16 bits each: 2 to 5 gives 0x00050002. Longer
  // positions are whole only through the pointers.
  return static_cast<LRESULT>((high & 0xFFFF) << 16 | (low & 0xFFFF));
}

void SetSelection(HWND hwnd, EditRecord& e, std::intptr_t anchor, std::intptr_t caret) {
  std::size_t size = e.text.size();
  auto position = [&](std::intptr_t v) {
    return v < 0 ? size : CharacterStart(e.text, static_cast<std::size_t>(v));
  };
  e.caret = position(caret);
  e.anchor = anchor < 0 ? e.caret : position(anchor);
  Refresh(hwnd);
}

void SetFocused(HWND hwnd, bool focused) {
  EditRecord* e = RecordOf<EditRecord>(hwnd);
  if (!e) return;
  e->focused = focused;
  if (!focused && e->mouseDown) {
    e->mouseDown = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  Refresh(hwnd);
  NotifyParent(hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT Handle(HWND hwnd, EditRecord& e, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      e.text = WindowText(hwnd);
      e.passwordChar = (StyleOf(hwnd) & ES_PASSWORD) ? '*' : 0;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      // The field draws through a context of its own, which its font and scrolling need.
      Refresh(hwnd);
      DrawBorder(hwnd);
      return 0;
    }
    case WM_SIZE:
    case WM_ENABLE:
      Refresh(hwnd);
      return 0;
    case WM_SETTEXT:
      e.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      e.anchor = e.caret = e.first = 0;
      StoreText(hwnd, e);
      Refresh(hwnd);
      return TRUE;
    case WM_SETFONT:
      e.font = FontFromParam(wParam);
      if (lParam) Refresh(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      if (IsWindowEnabled(hwnd)) MouseDown(hwnd, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (e.mouseDown) MoveCaret(hwnd, IndexAt(hwnd, e, GET_X_LPARAM(lParam)), Extend::Yes);
      return 0;
    case WM_LBUTTONUP:
      if (e.mouseDown) {
        e.mouseDown = false;
        ReleaseCapture();
      }
      return 0;
    case EM_GETSEL:
      return GetSelection(e, wParam, lParam);
    case EM_SETSEL:
      SetSelection(hwnd, e, static_cast<std::intptr_t>(wParam), lParam);
      return 0;
    case EM_REPLACESEL:
      if (lParam) ReplaceSelection(hwnd, reinterpret_cast<const char*>(lParam), By::Program);
      return 0;
    case EM_LIMITTEXT:
      e.limit = wParam ? std::min<std::size_t>(wParam, kNoLimit) : kNoLimit;
      return 0;
    case EM_SETPASSWORDCHAR: {
      e.passwordChar = static_cast<char>(wParam & 0xFF);
      DWORD style = StyleOf(hwnd);
      style = e.passwordChar ? style | ES_PASSWORD : style & ~ES_PASSWORD;
      SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      Refresh(hwnd);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<EditRecord> kEdit{
    .setFocused = SetFocused,
    .keyDown = KeyDown,
    .typed = Char,
    .handle = Handle,
};

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlProc(kEdit, hwnd, message, wParam, lParam);
}

}  // namespace win::internal
