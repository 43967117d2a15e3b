// The screen as the user sees it: what the window system shows on the host, and screenshots.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"

namespace platform {

enum class WithCursor { No, Yes };

// The desktop and every visible top-level window, back to front; the cursor on top when asked.
// It covers every monitor (the smallest rectangle that holds them), in the program's pixels.
win::Surface ComposeScreen(WithCursor cursor);
// The composed screen as the host shows it: magnified by the backend's scale.
win::Surface ComposeHostScreen(WithCursor cursor);
// Writes the screen as the host shows it as a PNG file.
std::expected<void, std::string> Screenshot(const std::string& path,
                                            WithCursor cursor = WithCursor::No);

// The shown top-level windows of the scene, front first, their surfaces settled.
std::vector<SceneWindow> VisibleTopLevelWindows();

// The cursor now shown, with its hot spot; nothing while it is hidden.
const CursorImage* CurrentCursorImage();

// The windows changed: the next ShowHost hands the backend a new scene.
void SceneChanged();
// Hands the backend the scene and the cursor where they changed since it was last told.
void ShowHost(Backend& backend);

}  // namespace platform
