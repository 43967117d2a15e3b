// Sound through SDL's disk driver, which writes what the device plays to a file.
#include "platform/backend/x11/internal/sound_output.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"

// Leak checks of sanitizer builds read this: the D-Bus library keeps a buffer of the session bus
// connection that SDL's audio opens until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

namespace {

using platform::x11::LoadSoundLibrary;
using platform::x11::OpenSoundOutput;
using vistrel::testing::Poll;
using vistrel::testing::ScratchDirectory;

// Whether SDL's library is mapped into this process.
bool SdlLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libSDL2") != std::string::npos) return true;
  }
  return false;
}

// The sound device of the test writes what it plays to the file.
void PlayInto(const std::string& file) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

std::vector<std::int16_t> Tone(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<std::int16_t>(1000 + static_cast<int>(i % 5000) * 3);
  }
  return samples;
}

// Runs first in the test program, so that nothing before has opened a sound.
TEST(X11Sound, SdlIsLoadedOnlyWhenTheFirstSoundOpens) {
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::optional<std::string> linked =
      vistrel::testing::Output("ldd " + vistrel::testing::Quoted(self));
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->find("libSDL2"), std::string::npos) << *linked;
  EXPECT_FALSE(SdlLoaded());

  ScratchDirectory scratch;
  PlayInto(scratch.Path("played.raw"));
  auto sound = OpenSoundOutput(22050, 2);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(SdlLoaded());
}

TEST(X11Sound, RatesAndChannelCountsItCannotPlayOpenNothing) {
  struct Case {
    int sampleRate, channels;
  };
  const Case cases[] = {{0, 1}, {-8000, 1}, {8000, 0}, {8000, 3}, {8000, -1}};
  ScratchDirectory scratch;
  PlayInto(scratch.Path("played.raw"));
  for (const Case& c : cases) {
    EXPECT_EQ(OpenSoundOutput(c.sampleRate, c.channels), nullptr)
        << c.sampleRate << " Hz, " << c.channels << " channels";
  }
}

TEST(X11Sound, QueuedSamplesArePlayed) {
  ScratchDirectory scratch;
  const std::string file = scratch.Path("played.raw");
  PlayInto(file);
  auto sound = OpenSoundOutput(44100, 1);
  ASSERT_NE(sound, nullptr);
  const std::vector<std::int16_t> tone = Tone(4410);
  sound->Queue(tone.data(), tone.size());
  ASSERT_TRUE(Poll([] {}, [&] { return sound->QueuedMs() == 0; })) << "still queued";
  // The device writes a buffer once it has taken it off the queue; silence around the tone.
  const auto played = [&]() -> bool {
    std::string bytes = vistrel::testing::ReadWholeFile(file);
    std::string_view wanted(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    return bytes.find(wanted) != std::string::npos;
  };
  EXPECT_TRUE(Poll([] {}, played)) << "the tone never reached " << file;
}

TEST(X11Sound, QueuedMsCountsWhatIsLeftAndClearDropsIt) {
  struct Case {
    int sampleRate, channels;
  };
  // A minute of sound each: the device plays at its own pace, far slower than the test runs.
  const Case cases[] = {{8000, 1}, {8000, 2}, {44100, 2}};
  ScratchDirectory scratch;
  PlayInto(scratch.Path("played.raw"));
  for (const Case& c : cases) {
    auto sound = OpenSoundOutput(c.sampleRate, c.channels);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->QueuedMs(), 0u);
    const std::vector<std::int16_t> minute =
        Tone(static_cast<std::size_t>(c.sampleRate) * c.channels * 60);
    sound->Queue(minute.data(), minute.size());
    EXPECT_LE(sound->QueuedMs(), 60000u) << c.sampleRate << " Hz, " << c.channels << " channels";
    EXPECT_GT(sound->QueuedMs(), 50000u) << c.sampleRate << " Hz, " << c.channels << " channels";
    sound->Clear();
    EXPECT_EQ(sound->QueuedMs(), 0u) << c.sampleRate << " Hz, " << c.channels << " channels";
  }
}

TEST(X11Sound, ALibraryThatCannotServeSaysWhy) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"libvistrel-no-such-library.so.0", "libvistrel-no-such-library.so.0"},
      {"libm.so.6", "libm.so.6 has no SDL_WasInit"},
  };
  for (const Case& c : cases) {
    auto library = LoadSoundLibrary(c.file);
    ASSERT_FALSE(library) << c.file;
    EXPECT_NE(library.error().find(c.reason), std::string::npos) << library.error();
  }
  EXPECT_TRUE(LoadSoundLibrary(platform::x11::kSoundLibrary));
}

}  // namespace
