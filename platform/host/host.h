// The contract between the window system and the host it runs on, one implementation per host
// (platform/backend/headless for tests and scripted runs, platform/backend/x11 for real windows).
// The window system hands the host the scene of its windows and the cursor; the host hands the
// window system its input through an InputSink. The host never calls the window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/surface.h"
#include "platform/kernel/basic_types.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"

namespace platform {

// The format of the screen the windows are placed on: the primary monitor's.
struct ScreenFormat {
  int width = 640;
  int height = 480;
  int bitsPerPixel = 32;
};

// A monitor of the host, in screen coordinates: the primary monitor's top left corner is (0, 0).
struct Monitor {
  win::RECT rect;
  int bitsPerPixel = 32;
};
// The format of the first monitor, the primary one.
ScreenFormat PrimaryScreen(const std::vector<Monitor>& monitors);
// The smallest rectangle that holds every monitor; the primary screen's when there is none.
win::RECT VirtualScreen(const std::vector<Monitor>& monitors);

enum class MouseButton { Left, Right, Middle };
enum class Press { Down, Up };

// Where the host's input goes: the window system turns it into the Windows messages of the
// window it belongs to.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // The pointer is now at screen point (x, y).
  virtual void MouseMove(int x, int y) = 0;
  virtual void Button(MouseButton button, Press press, int x, int y) = 0;
  // A key with its Windows virtual-key code went down or up.
  virtual void Key(int virtualKey, Press press) = 0;
  // The host gave the keyboard to a window of this program, or took it away.
  virtual void Focus(win::HWND window) = 0;
  virtual void FocusLost() = 0;
  // The window manager asked to close a top-level window.
  virtual void CloseRequest(win::HWND window) = 0;
  // The user asked the program to end (a termination signal, a display that went away, the end
  // of a window a screen-saver host gave).
  virtual void EndRequest() = 0;
  // The primary monitor changed size (a window a screen-saver host gave was resized): Monitors()
  // says how it stands now.
  virtual void ScreenResized() = 0;
};

// A top-level window as the host shows it.
struct SceneWindow {
  win::HWND hwnd;
  win::RECT rect;  // screen coordinates
  std::string title;
  bool topmost = false;
  bool coversScreen = false;
  std::shared_ptr<win::Surface> surface;
};

// The window system's top-level windows as they are now.
struct Scene {
  std::vector<SceneWindow> shown;  // front first; the desktop is not among them
  std::vector<win::HWND> hidden;   // the other top-level windows, which show nothing
  win::HWND active;
};

// A cursor picture: the pixels, which of them are shown, and the hot spot.
struct CursorImage {
  win::Surface pixels;
  std::vector<bool> opaque;
  win::POINT hotSpot;
};

// Sound the host plays: signed 16-bit samples, the channels interleaved.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Appends samples to what is still to be played.
  virtual void Queue(const std::int16_t* samples, std::size_t count) = 0;
  // How long the sound queued and not yet played lasts.
  virtual std::uint32_t QueuedMs() const = 0;
  // Drops what is still to be played.
  virtual void Clear() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Every monitor of the host, the primary one first, in the program's coordinates.
  virtual std::vector<Monitor> Monitors() const = 0;
  // How many host pixels a side each of the program's pixels takes (platform/host/
  // display_scale.h): the host shows the windows magnified by it, pixels kept sharp, and hands
  // input on in the program's coordinates.
  virtual int Scale() const { return 1; }
  // Hands every host event that has arrived to the sink. Never blocks.
  virtual void PumpEvents(InputSink& sink) = 0;
  // Blocks until a host event may have arrived or the clock reaches deadlineMs (none: no
  // deadline). A backend on a virtual clock moves the clock instead of waiting. Returns false
  // when no event can ever arrive and there is no deadline: nothing can happen again.
  virtual bool WaitUntil(std::optional<std::uint32_t> deadlineMs) = 0;
  // The windows changed (created, moved, shown, hidden, restacked, destroyed, retitled,
  // activated): this is how they stand now. Their pixels may change later without a new scene;
  // surfaces mark what changed.
  virtual void Present(const Scene& scene) = 0;
  // The cursor to show over the windows; none while it is hidden.
  virtual void ShowCursor(const CursorImage* image) = 0;
  // The clock the host runs on, which GetTickCount and the timers read.
  virtual Clock& clock() = 0;
  // Whether the screen is a window that a screen-saver host gave the saver (hack mode): input and
  // locking are the host's, and so is the end of the run.
  virtual bool DrawsIntoGivenWindow() const { return false; }
  // Whether the host has sound to play on (the headless backend never has).
  virtual bool HasSound() const { return false; }
  // A sound output at that rate and number of channels (1 or 2); none where the host has no
  // sound or it cannot be opened.
  virtual std::unique_ptr<SoundOutput> OpenSound(int /*sampleRate*/, int /*channels*/) {
    return nullptr;
  }
};

// The backend in use. Put in once at start by the window system's UseBackend
// (platform/user/host_input.h), which also tells gdi the screen format and uses its clock.
Backend& ActiveBackend();
bool HaveBackend();
void SetBackend(std::unique_ptr<Backend> backend);

// A fresh platform, for tests: drops every layer's record (the window system's windows and
// classes, gdi's objects, the movie devices, the object table, ...), then the backend, and
// goes back to the real clock. Each layer makes its record again on first use.
void ResetPlatform();

}  // namespace platform
