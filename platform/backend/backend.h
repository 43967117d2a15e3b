// The display backend: what the window system needs from the host it runs on. One
// implementation per host (headless/ for tests and scripted runs, sdl/ for real windows); the
// core calls only these operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

struct ScreenFormat {
  int width = 640;
  int height = 480;
  int bitsPerPixel = 32;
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

  // The screen the windows are placed on.
  virtual ScreenFormat Screen() const = 0;
  // Hands every host event that has arrived (input, focus, close requests) to the core through
  // platform/user/host_input.h. Never blocks.
  virtual void PumpEvents() = 0;
  // Blocks until a host event may have arrived or the active clock reaches deadlineMs (none: no
  // deadline). A backend on the virtual clock moves the clock instead of waiting. Returns false
  // when no event can ever arrive and there is no deadline: nothing can happen again.
  virtual bool WaitForWork(std::optional<std::uint32_t> deadlineMs) = 0;
  // The windows changed (created, moved, shown, hidden, restacked, destroyed).
  virtual void WindowsChanged() {}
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

// The backend in use. Set once at start by StartBackend (platform/backend/select.h) or by a test.
Backend& ActiveBackend();
bool HaveBackend();
void SetBackend(std::unique_ptr<Backend> backend);

}  // namespace platform
