// Sound through SDL's audio, a queue of samples that SDL plays on the host's sound device. The
// program does not link SDL: its library is loaded when the first sound is opened, and its few
// audio functions taken from it by name.
#pragma once

#include <SDL.h>

#include <expected>
#include <memory>
#include <string>

#include "platform/host/host.h"

namespace platform::x11 {

// The library that holds SDL's audio, as the system installs it.
inline constexpr char kSoundLibrary[] = "libSDL2-2.0.so.0";

// The audio functions of SDL that the sound output calls.
struct SoundLibrary {
  decltype(&SDL_WasInit) WasInit;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_QueueAudio) QueueAudio;
  decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
  decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

// Loads the library file (a name the dynamic linker looks up, or a path) and takes the functions
// from it; the library then stays loaded to the end of the process. The error says why not: the
// library cannot be loaded or lacks a function.
std::expected<SoundLibrary, std::string> LoadSoundLibrary(const char* file);

// Whether the host has a sound server or a sound card to play on.
bool HostHasSound();
// Loads SDL's library and opens its audio (once each), then a device at that rate and channel
// count; none when the host has no sound device or the library cannot be loaded.
std::unique_ptr<SoundOutput> OpenSoundOutput(int sampleRate, int channels);

}  // namespace platform::x11
