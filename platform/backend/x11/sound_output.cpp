/*
 * Plays 16-bit samples through SDL's audio queue, with SDL loaded at run time instead of linked.
 * OpenSoundOutput first checks the format and looks for signs of sound on the host, then has the
 * library loaded, starts its audio and opens a device. The output it returns owns that device and
 * calls SDL through the one table of functions that the process keeps; any failure on the way
 * gives a null pointer.
 */
#include "platform/backend/x11/internal/sound_output.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform::x11 {

namespace {

class SdlSoundOutput final : public SoundOutput {
 public:
  SdlSoundOutput(const SoundLibrary& sdl, SDL_AudioDeviceID device, int sampleRate, int channels)
      : sdl_(sdl), device_(device), bytesPerSecond_(sampleRate * channels * 2) {}
  ~SdlSoundOutput() override { sdl_.CloseAudioDevice(device_); }
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

  void Queue(const std::int16_t* samples, std::size_t count) override {
    // The count is of single samples over all channels, not of frames, and SDL takes bytes.
    sdl_.QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof *samples));
  }
  std::uint32_t QueuedMs() const override {
    // Widened to 64 bits before the multiplication, which would overflow 32 bits from 4294968
    // queued bytes on. At 176400 bytes a second, 88200 queued bytes give 500 ms.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(sdl_.GetQueuedAudioSize(device_)) *
                                      1000 / static_cast<std::uint64_t>(bytesPerSecond_));
  }
  void Clear() override { sdl_.ClearQueuedAudio(device_); }

 private:
  // Refers to the table inside SystemSoundLibrary's static, so it is not owned here.
  const SoundLibrary& sdl_;
  SDL_AudioDeviceID device_;
  int bytesPerSecond_;
};

// SDL's library as this process loaded it, the first time it is asked for; the reason it could
// not be loaded goes to standard error then, once.
const std::expected<SoundLibrary, std::string>& SystemSoundLibrary() {
  static const std::expected<SoundLibrary, std::string> library = [] {
    auto loaded = LoadSoundLibrary(kSoundLibrary);
    if (!loaded) std::fprintf(stderr, "vistrel: no sound: %s\n", loaded.error().c_str());
    return loaded;
  }();
  return library;
}

}  // namespace

std::expected<SoundLibrary, std::string> LoadSoundLibrary(const char* file) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    return std::unexpected(why ? std::string(why) : std::string(file) + " cannot be loaded");
  }
  SoundLibrary sdl{};
  // The first function the library lacks.
  const char* lacking = nullptr;
  // The field's own type decides the cast, and a missing function does not stop the lookups; only
  // the first one's name is kept for the message.
  auto take = [&]<typename Function>(const char* name, Function* field) {
    *field = reinterpret_cast<Function>(dlsym(library, name));
    if (!*field && !lacking) lacking = name;
  };
  take("SDL_WasInit", &sdl.WasInit);
  take("SDL_InitSubSystem", &sdl.InitSubSystem);
  take("SDL_OpenAudioDevice", &sdl.OpenAudioDevice);
  take("SDL_PauseAudioDevice", &sdl.PauseAudioDevice);
  take("SDL_QueueAudio", &sdl.QueueAudio);
  take("SDL_GetQueuedAudioSize", &sdl.GetQueuedAudioSize);
  take("SDL_ClearQueuedAudio", &sdl.ClearQueuedAudio);
  take("SDL_CloseAudioDevice", &sdl.CloseAudioDevice);
  if (lacking) {
    dlclose(library);
    return std::unexpected(std::string(file) + " has no " + lacking);
  }
  // The library's handle is dropped without dlclose, as the pointers in the table are good only
  // while it stays loaded.
  return sdl;
}

// Without a sound server or card SDL's audio still tries every driver, and the sound library
// below it fills standard error with complaints.
bool HostHasSound() {
  // Being set is enough, even to an empty value.
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  std::error_code error;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      // With the error code passed in, a path that cannot be looked at counts as absent instead of
      // throwing.
      if (std::filesystem::exists(std::string(runtime) + socket, error)) return true;
    }
  }
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  // A file that is missing or empty fails the read and so means no sound.
  return std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

std::unique_ptr<SoundOutput> OpenSoundOutput(int sampleRate, int channels) {
  // This also keeps bytesPerSecond_, the divisor in QueuedMs, above zero.
  if (sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
  if (!HostHasSound()) return nullptr;
  const auto& sdl = SystemSoundLibrary();
  if (!sdl) return nullptr;
  if (!sdl->WasInit(SDL_INIT_AUDIO) && sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 1024;
  SDL_AudioSpec have{};
  // SDL converts from this format to whatever the device takes.
  SDL_AudioDeviceID device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return nullptr;
  // SDL opens a device paused; without this the queue would fill and never play.
  sdl->PauseAudioDevice(device, 0);
  return std::make_unique<SdlSoundOutput>(*sdl, device, sampleRate, channels);
}

}  // namespace platform::x11
