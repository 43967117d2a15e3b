// The system's beep, played through the host's sound output.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/host/host.h"
#include "platform/user/dialogs.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"

namespace win {

namespace {

constexpr int kSampleRate = 22050;
constexpr int kToneHz = 880;
constexpr int kToneMs = 100;
constexpr std::size_t kSamples = kSampleRate * kToneMs / 1000;
// Each end of the tone rises or falls over this many samples, so that it does not click.
constexpr std::size_t kFade = kSampleRate / 200;
constexpr double kLoudness = 6000;

std::array<std::int16_t, kSamples> Tone() {
  std::array<std::int16_t, kSamples> tone{};
  for (std::size_t i = 0; i < kSamples; ++i) {
    double fade = static_cast<double>(std::min({i, kSamples - 1 - i, kFade})) / kFade;
    double phase = 2 * std::numbers::pi * kToneHz * static_cast<double>(i) / kSampleRate;
    tone[i] = static_cast<std::int16_t>(std::lround(kLoudness * fade * std::sin(phase)));
  }
  return tone;
}

}  // namespace

BOOL MessageBeep(UINT) {
  internal::UserState& state = internal::State();
  ++state.beeps;
  if (!platform::HaveBackend() || !platform::ActiveBackend().HasSound()) return TRUE;
  if (!state.beepSound) state.beepSound = platform::ActiveBackend().OpenSound(kSampleRate, 1);
  if (!state.beepSound) return TRUE;
  // Beeps given while one still sounds (a key held down) make no queue of tones.
  if (state.beepSound->QueuedMs() > 0) return TRUE;
  static const std::array<std::int16_t, kSamples> kTone = Tone();
  state.beepSound->Queue(kTone.data(), kTone.size());
  return TRUE;
}

}  // namespace win

namespace platform {

std::size_t BeepCount() {
  return win::internal::State().beeps;
}

}  // namespace platform
