// The screen as the user sees it, for backends and for screenshots.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/surface.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"

namespace platform {

enum class WithCursor { No, Yes };

// The desktop and every visible top-level window, back to front; the cursor on top when asked.
win::Surface ComposeScreen(WithCursor cursor);
// Writes the composed screen as a PNG file.
std::expected<void, std::string> Screenshot(const std::string& path,
                                            WithCursor cursor = WithCursor::No);

// A visible top-level window as a host shows it.
struct HostWindow {
  win::HWND hwnd;
  win::RECT rect;  // screen coordinates
  bool topmost = false;
  bool coversScreen = false;
  std::shared_ptr<win::Surface> surface;
};
// Front first; the desktop is not among them.
std::vector<HostWindow> VisibleTopLevelWindows();
std::shared_ptr<win::Surface> DesktopSurface();

// The cursor now shown, with its hot spot; nothing while it is hidden.
using CursorImage = ArtImage;
const CursorImage* CurrentCursorImage();

}  // namespace platform
