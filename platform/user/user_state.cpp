// The window system's records and their reset.
#include <algorithm>
#include <memory>

#include "platform/gdi/internal/window_dc.h"
#include "platform/user/internal/control_base.h"
#include "platform/user/internal/dialog_record.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/screen.h"

namespace win::internal {

namespace {

constexpr char kDesktopClass[] = "#32769";
constexpr COLORREF kDesktopColor = RGB(0, 128, 128);

LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The desktop is the parent of every top-level window and covers the screen.
void CreateDesktop(UserState& state) {
  WNDCLASS c;
  c.lpfnWndProc = DesktopProc;
  c.lpszClassName = kDesktopClass;
  c.hbrBackground = CreateSolidBrush(kDesktopColor);
  HandleTable::Get().MarkPermanent(c.hbrBackground.raw);
  RegisterClass(&c);
  auto object = std::make_unique<WindowObject>();
  object->className = kDesktopClass;
  object->proc = DesktopProc;
  object->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  object->visible = true;
  object->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  object->background = c.hbrBackground;
  // The desktop's pixels are made at the first showing of the screen that leaves some of it in
  // sight: a saver that covers it from the start never has them.
  object->update = object->rect;
  object->eraseNeeded = true;
  state.desktop = HandleTable::Get().Add<HandleKind::Window>(std::move(object));
  HandleTable::Get().MarkPermanent(state.desktop.raw);
  HeldWindow(state.desktop).self = state.desktop;
}

// Realising a palette changed the system palette: every top-level window hears it, with the
// window that realised it.
void TellPaletteChanged(HDC realizedBy) {
  WPARAM changer = HandleParam(TopLevelOf(WindowOfDC(realizedBy)));
  std::vector<HWND> windows = State().topLevel;
  for (HWND h : windows) {
    if (WindowIfAlive(h)) SendMessage(h, WM_PALETTECHANGED, changer, 0);
  }
}

}  // namespace

UserLayer::UserLayer() = default;
UserLayer::~UserLayer() = default;

UserLayer& UserRecord() {
  return platform::LayerRecord<UserLayer>(platform::Layer::User);
}

UserState& State() {
  std::unique_ptr<UserState>& windows = UserRecord().windows;
  if (!windows) {
    windows = std::make_unique<UserState>();
    CreateDesktop(*windows);
    RegisterControlClasses();
    SetPaletteChangedHook(TellPaletteChanged);
  }
  return *windows;
}

UserState* StateIfMade() {
  return platform::LayerSlot(platform::Layer::User) ? UserRecord().windows.get() : nullptr;
}

WindowObject* WindowOrMisuse(HWND hwnd) {
  return HandleTable::Get().Find<WindowObject>(hwnd);
}

WindowObject& HeldWindow(HWND hwnd) {
  return HandleTable::Get().Get<WindowObject>(hwnd);
}

WindowObject* WindowIfAlive(HWND hwnd) {
  HandleKind kind;
  if (!HandleTable::Get().KindOf(hwnd.raw, &kind) || kind != HandleKind::Window) return nullptr;
  return static_cast<WindowObject*>(HandleTable::Get().FindAnyRaw(hwnd.raw));
}

// DestroyWindow calls this after the last message to the window, so queued messages and timers do
// not outlive it. Focus, capture and activation are cleared directly, without telling anyone.
void PurgeWindow(HWND hwnd) {
  UserState& s = State();
  std::erase_if(s.queue, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  if (s.focus == hwnd) s.focus = HWND{};
  if (s.capture == hwnd) s.capture = HWND{};
  if (s.active == hwnd) s.active = HWND{};
}

}  // namespace win::internal
