// Sound through SDL's audio: a queue of samples that SDL plays on the host's sound device.
#pragma once

#include <memory>

#include "platform/host/host.h"

namespace platform::x11 {

// Whether the host has a sound server or a sound card to play on.
bool HostHasSound();
// Opens SDL's audio (once) and a device at that rate and channel count; none when the host has
// no sound device.
std::unique_ptr<SoundOutput> OpenSoundOutput(int sampleRate, int channels);

}  // namespace platform::x11
