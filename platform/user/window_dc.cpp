// Device contexts of windows and the painting protocol.
#include <algorithm>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/window_dc.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/user.h"

namespace win {

using internal::WindowIfAlive;
using internal::WindowObject;
using internal::WindowOrMisuse;

namespace {

// Lets callers draw into windows through device contexts, and pairs BeginPaint with EndPaint
// around a window's pending update area. MakeDC wraps a window handle in a WindowTarget, which
// finds the surface, origin and clip afresh whenever it is asked. Pixels belong to top-level
// windows only: SurfaceOf makes a surface at first use and SizeSurface replaces it when the size
// changes.
enum class Area { Client, Whole };

// A window's device context draws on its top-level window's surface, inside the window and
// inside the client area of every window around it.
class WindowTarget final : public internal::DrawTarget {
 public:
  WindowTarget(HWND hwnd, Area area, std::optional<RECT> limit)
      : hwnd_(hwnd), area_(area), limit_(limit) {}

  // Only the handle is stored, so a context that outlives its window gets no surface and an empty
  // clip instead of a dangling pointer.
  Surface* surface() override {
    WindowObject* top = WindowIfAlive(TopLevel());
    return top ? internal::SurfaceOf(*top) : nullptr;
  }
  POINT origin() override {
    WindowObject* w = WindowIfAlive(hwnd_);
    WindowObject* top = WindowIfAlive(TopLevel());
    if (!w || !top) return {};
    POINT p = area_ == Area::Client
                  ? internal::ClientOrigin(*w)
                  : POINT{internal::ScreenRect(*w).left, internal::ScreenRect(*w).top};
    RECT topRect = internal::ScreenRect(*top);
    // The surface begins at the top-level window's outer corner: with that at (100, 50) and the
    // client area at (104, 80), drawing starts at (4, 30).
    return {p.x - topRect.left, p.y - topRect.top};
  }
  RECT clip() override {
    WindowObject* w = WindowIfAlive(hwnd_);
    WindowObject* top = WindowIfAlive(TopLevel());
    if (!w || !top) return {};
    RECT topRect = internal::ScreenRect(*top);
    auto toSurface = [&](RECT r) {
      OffsetRect(&r, -topRect.left, -topRect.top);
      return r;
    };
    auto clientOf = [&](WindowObject& x) {
      RECT c;
      GetClientRect(x.self, &c);
      POINT o = internal::ClientOrigin(x);
      OffsetRect(&c, o.x, o.y);
      return toSurface(c);
    };
    RECT r = area_ == Area::Client ? clientOf(*w) : toSurface(internal::ScreenRect(*w));
    // Each step cuts the area down to the next parent's client area: a child spanning 90 to 130 in
    // a parent that ends at 110 keeps 90 to 110. A hidden window on the way leaves nothing to draw
    // on.
    for (WindowObject* x = w; !x->topLevel(); x = WindowIfAlive(x->parent)) {
      if (!x->visible) return {};
      WindowObject* parent = WindowIfAlive(x->parent);
      if (!parent) return {};
      r = Intersection(r, clientOf(*parent));
    }
    if (limit_) {
      // The limit is in the context's own coordinates, so it is shifted by the origin before it
      // can be compared with the surface area.
      RECT l = *limit_;
      POINT o = origin();
      OffsetRect(&l, o.x, o.y);
      r = Intersection(r, l);
    }
    return r;
  }

 private:
  HWND TopLevel() const {
    return hwnd_ == internal::State().desktop ? hwnd_ : internal::TopLevelOf(hwnd_);
  }
  HWND hwnd_;
  Area area_;
  std::optional<RECT> limit_;
};

// No limit leaves the whole area open, while a limit that is an empty rectangle blocks all
// drawing.
HDC MakeDC(HWND hwnd, Area area, std::optional<RECT> limit = std::nullopt) {
  if (!WindowOrMisuse(hwnd)) return HDC{};
  return internal::CreateWindowDC(hwnd, std::make_unique<WindowTarget>(hwnd, area, limit));
}

}  // namespace

namespace internal {

Surface* SurfaceOf(WindowObject& top) {
  const UserState& state = State();
  // While the desktop is covered its surface isn't created, so callers must expect null.
  if (!top.surface && (top.self != state.desktop || !state.desktopCovered)) SizeSurface(top);
  return top.surface.get();
}

void SizeSurface(WindowObject& w) {
  if (!w.topLevel()) return;
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  if (w.surface && w.surface->width == width && w.surface->height == height) return;
  auto next = std::make_shared<Surface>(width, height);
  if (w.surface) {
    w.surface->Settle();
    // Only the shared part is carried over: going from 100 by 80 to 120 by 60 copies 60 rows of
    // 100 pixels.
    int cw = std::min(width, w.surface->width), ch = std::min(height, w.surface->height);
    for (int y = 0; y < ch; ++y) {
      std::copy_n(w.surface->Row(y), cw, next->Row(y));
    }
  }
  next->MarkDirty(next->Bounds());
  w.surface = std::move(next);
}

}  // namespace internal

HDC GetDC(HWND hwnd) {
  return MakeDC(hwnd ? hwnd : GetDesktopWindow(), Area::Client);
}

HDC GetWindowDC(HWND hwnd) {
  return MakeDC(hwnd ? hwnd : GetDesktopWindow(), Area::Whole);
}

// A null hwnd accepts a context of any window; otherwise the context must belong to the window
// named, or nothing is released and 0 is returned.
int ReleaseDC(HWND hwnd, HDC hdc) {
  HWND window = internal::WindowOfDC(hdc);
  if (!window || (hwnd && window != hwnd)) return 0;
  return HandleTable::Get().Remove(hdc) ? 1 : 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  WindowObject* w = WindowOrMisuse(hwnd);
  if (!w || !paint) return HDC{};
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area = w->update.value_or(RECT{});
  bool erase = w->eraseNeeded;
  // The update area is read first, because this clears it. Clearing before the erase message means
  // that whatever the handler invalidates stays pending for the next paint.
  ValidateRect(hwnd, nullptr);
  paint->hdc = MakeDC(hwnd, Area::Client, area);
  paint->rcPaint = area;
  paint->fErase = TRUE;
  if (erase) {
    paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, HandleParam(paint->hdc), 0) ? FALSE : TRUE;
  }
  return paint->hdc;
}

// Only gives the context back; the update area was already cleared in BeginPaint.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

}  // namespace win
