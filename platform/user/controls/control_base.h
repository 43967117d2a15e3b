// What every standard control is built from: its record kept per window, its font, the colours
// its parent chooses, and the pieces of the flat grey look (bevelled faces, frames, borders).
#pragma once

#include <cstdint>
#include <map>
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

// The records of one control class, one per window, made at WM_NCCREATE and dropped at
// WM_NCDESTROY. A platform reset drops windows without their last messages, so records of
// windows that are gone are swept when a new one is made.
template <class T>
class ControlRecords {
 public:
  T* Create(HWND hwnd) {
    std::erase_if(records_, [](const auto& entry) { return !IsWindow(HWND{entry.first}); });
    auto& slot = records_[hwnd.raw];
    slot = std::make_unique<T>();
    return slot.get();
  }
  // Null when the window has none (it is being destroyed, or is of another class).
  T* Find(HWND hwnd) const {
    auto it = records_.find(hwnd.raw);
    return it == records_.end() ? nullptr : it->second.get();
  }
  void Drop(HWND hwnd) { records_.erase(hwnd.raw); }

 private:
  std::map<std::uint32_t, std::unique_ptr<T>> records_;
};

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

// The font a WM_SETFONT message names: the null handle for anything that is not a live font.
HFONT FontFromParam(WPARAM wParam);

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

}  // namespace win::internal
