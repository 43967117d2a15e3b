#include "platform/backend/x11/internal/sound_output.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::x11 {

namespace {

class SdlSoundOutput final : public SoundOutput {
 public:
  SdlSoundOutput(SDL_AudioDeviceID device, int sampleRate, int channels)
      : device_(device), bytesPerSecond_(sampleRate * channels * 2) {}
  ~SdlSoundOutput() override { SDL_CloseAudioDevice(device_); }
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

  void Queue(const std::int16_t* samples, std::size_t count) override {
    SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof *samples));
  }
  std::uint32_t QueuedMs() const override {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(SDL_GetQueuedAudioSize(device_)) *
                                      1000 / static_cast<std::uint64_t>(bytesPerSecond_));
  }
  void Clear() override { SDL_ClearQueuedAudio(device_); }

 private:
  SDL_AudioDeviceID device_;
  int bytesPerSecond_;
};

}  // namespace

// Without a sound server or card SDL's audio still tries every driver, and the sound library
// below it fills standard error with complaints.
bool HostHasSound() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  std::error_code error;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      if (std::filesystem::exists(std::string(runtime) + socket, error)) return true;
    }
  }
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

std::unique_ptr<SoundOutput> OpenSoundOutput(int sampleRate, int channels) {
  if (sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
  if (!HostHasSound()) return nullptr;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 1024;
  SDL_AudioSpec have{};
  // SDL converts from this format to whatever the device takes.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return nullptr;
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlSoundOutput>(device, sampleRate, channels);
}

}  // namespace platform::x11
