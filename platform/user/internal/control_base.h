// What every standard control is built from: its record kept per window, its font, the colours
// its parent chooses, and the pieces of the flat grey look (bevelled faces, frames, borders).
#pragma once

#include <memory>
#include <string>

#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace win::internal {

// Registers "Button", "Static", "Edit" and "ListBox" as classes of the window system.
void RegisterControlClasses();

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What a window's class keeps for each of its windows (a control's state), kept by the window:
// made at WM_NCCREATE, dropped at WM_NCDESTROY or with the window.
struct ClassRecord {
  virtual ~ClassRecord() = default;
};
ClassRecord* ClassRecordOf(HWND hwnd);
void SetClassRecord(HWND hwnd, std::unique_ptr<ClassRecord> record);

template <class T>
T* MakeRecord(HWND hwnd) {
  auto record = std::make_unique<T>();
  T* made = record.get();
  SetClassRecord(hwnd, std::move(record));
  return ClassRecordOf(hwnd) == made ? made : nullptr;
}
// Null when the window has none of the kind (it is being destroyed, or is of another class).
template <class T>
T* RecordOf(HWND hwnd) {
  return dynamic_cast<T*>(ClassRecordOf(hwnd));
}

// A device context for a window's client area, released with the object.
class ClientDC {
 public:
  explicit ClientDC(HWND hwnd) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {}
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;
  ~ClientDC() { ReleaseDC(hwnd_, hdc_); }
  HDC get() const { return hdc_; }

 private:
  HWND hwnd_;
  HDC hdc_;
};

// Selects a control's font (the system font when it has none) into a device context for the
// lifetime of the object.
class FontSelection {
 public:
  FontSelection(HDC hdc, HFONT font);
  FontSelection(const FontSelection&) = delete;
  FontSelection& operator=(const FontSelection&) = delete;
  ~FontSelection();

 private:
  HDC hdc_;
  HGDIOBJ old_;
};

// A device context for a window's client area (the screen's for the null window) with a font
// selected (the system font for none), both given back with the object.
class ClientFontDC {
 public:
  ClientFontDC(HWND hwnd, HFONT font) : dc_(hwnd), font_(dc_.get(), font) {}
  HDC get() const { return dc_.get(); }

 private:
  ClientDC dc_;  // released after the font is put back
  FontSelection font_;
};

// The font a WM_SETFONT message names: the null handle for anything that is not a live font.
HFONT FontFromParam(WPARAM wParam);
// The icon an STM_SETICON message names: the null handle for anything that is not a live icon.
HICON IconFromParam(WPARAM wParam);

// Sets the device context to the control's default colours (window text on the background
// colour), lets the parent change them with WM_CTLCOLOR, and gives the brush to fill the
// control's background with: the parent's answer, or the background colour's brush.
HBRUSH ControlColors(HWND hwnd, HDC hdc, int ctlColorType, int backgroundColor);

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND hwnd, WORD code);

// Fills a rectangle with a system colour.
void FillSysColor(HDC hdc, const RECT& rect, int colorIndex);

enum class Face { Raised, Pressed };
// Fills the rectangle with the button face and bevels it. Raised: `depth` pixels of highlight
// along the top and left, as many of shadow along the bottom and right. Pressed: one pixel of
// shadow along the top and left, the face flat.
void DrawFace(HDC hdc, const RECT& rect, Face face, int depth);

// The one-pixel frame that WS_BORDER gives a control, in its non-client area.
void DrawBorder(HWND hwnd);

// The text of a window, read through WM_GETTEXT.
std::string WindowText(HWND hwnd);

// What one control class adds to the procedure all of them share. An empty slot leaves its
// message to `handle`. Records have an `HFONT font`, the font WM_GETFONT answers.
template <class Record>
struct ControlClass {
  // Draws the whole client area (WM_PAINT); the border is drawn after it.
  void (*paint)(HWND hwnd, HDC hdc) = nullptr;
  // The control gained (WM_SETFOCUS) or lost (WM_KILLFOCUS) the focus.
  void (*setFocused)(HWND hwnd, bool focused) = nullptr;
  // A key went down (WM_KEYDOWN) while the control is enabled.
  void (*keyDown)(HWND hwnd, Record& record, WPARAM key, LPARAM flags) = nullptr;
  // A character was typed (WM_CHAR) while the control is enabled.
  void (*typed)(HWND hwnd, Record& record, unsigned char c) = nullptr;
  // Every other message to a window that has its record; the class passes what it does not
  // answer on to DefWindowProc.
  LRESULT (*handle)(HWND hwnd, Record& record, UINT message, WPARAM wParam, LPARAM lParam);
};

// The window procedure of a control class: it makes the window's record at WM_NCCREATE and
// drops it at WM_NCDESTROY, leaves a window without one to DefWindowProc, and answers what
// every control answers alike before it hands the message to the class.
template <class Record>
LRESULT ControlProc(const ControlClass<Record>& c, HWND hwnd, UINT message, WPARAM wParam,
                    LPARAM lParam) {
  if (message == WM_NCCREATE) {
    MakeRecord<Record>(hwnd);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  Record* record = RecordOf<Record>(hwnd);
  if (!record) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      SetClassRecord(hwnd, nullptr);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
      if (!c.paint) break;
      {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        c.paint(hwnd, paint.hdc);
        EndPaint(hwnd, &paint);
      }
      DrawBorder(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // A control fills its background when it paints.
      return 1;
    case WM_GETFONT:
      return static_cast<LRESULT>(record->font.raw);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (!c.setFocused) break;
      c.setFocused(hwnd, message == WM_SETFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (!c.keyDown) break;
      if (IsWindowEnabled(hwnd)) c.keyDown(hwnd, *record, wParam, lParam);
      return 0;
    case WM_CHAR:
      if (!c.typed) break;
      if (IsWindowEnabled(hwnd)) c.typed(hwnd, *record, static_cast<unsigned char>(wParam));
      return 0;
    default:
      break;
  }
  return c.handle(hwnd, *record, message, wParam, lParam);
}

}  // namespace win::internal
