// One animation tick once all frames are ready, for a 447x447 picture on a 1920x1080 screen, as
// the running saver makes it (10 ms of its time a tick, the effect switched when the animation
// asks, so that the frames of every effect are shown in turn), against a memcpy of the bytes of
// the three tile copies the tick stands for (the saved screen into the tile, the frame into the
// tile, the tile onto the screen; tile 451x451, 32 bits), with warm caches and with cold ones
// (everything pushed out of the caches before each tick and each memcpy); the window's pixels
// are looked at after every tick, as a presentation would, so that the copies the tick put off
// are made. Counters: memcpy_ns and ratio_to_memcpy (target: at most 1.5); copied_bytes, what a
// tick copies (the frame and the saved screen under the tile's border onto the screen),
// changed_bytes, what changes on the screen in a tick (the mean over a few hundred ticks), and
// copied_per_changed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/memcpy_baseline.h"
#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/kernel/clock.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace vistrel {
namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr char kWindowClass[] = "TickBenchWindow";

// A turn of a corpus picture with its frames built, on a window covering the screen.
class ReadyTurn {
 public:
  explicit ReadyTurn(const char* picture) {
    platform::UseBackend(std::make_unique<platform::HeadlessBackend>(
        platform::ScreenFormat{kScreenWidth, kScreenHeight, 32}));
    win::WNDCLASS windowClass;
    windowClass.lpfnWndProc = win::DefWindowProc;
    windowClass.lpszClassName = kWindowClass;
    win::RegisterClass(&windowClass);
    DisplayEngine().window =
        win::CreateWindowEx(0, kWindowClass, "", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                            kScreenWidth, kScreenHeight, win::HWND{}, 0, 0, nullptr);
    CurrentEntryRecord& entry = CurrentEntry();
    entry.path = picture;
    entry.twirl = entry.flip = entry.invert = entry.fadeOut = entry.wipe = entry.dropOut = true;
    StartEntry();
    BuildState& build = DisplayEngine().build;
    for (int tick = 0; tick < 20 && !build.framesReady; ++tick) {
      if (build.pendingEffect > 0) {
        BeginEffect(build.pendingEffect);
      } else if (build.effectBeingBuilt > 0) {
        BuildStep();
      }
      Tick();
    }
    if (!build.framesReady) {
      std::fprintf(stderr, "tick_bench: %s did not build\n", picture);
      std::exit(1);
    }
  }
  ReadyTurn(const ReadyTurn&) = delete;
  ReadyTurn& operator=(const ReadyTurn&) = delete;
  ~ReadyTurn() {
    EndEntry();
    win::DestroyWindow(DisplayEngine().window);
    ResetDisplayEngine();
    ResetCurrentEntry();
    platform::ResetPlatform();
  }
};

// A tick 10 ms after the one before, with the effect switched first when the last one asked.
void RunningTick() {
  static_cast<platform::VirtualClock&>(platform::ActiveClock()).Advance(10);
  if (DisplayEngine().build.pendingEffect > 0) BeginEffect(DisplayEngine().build.pendingEffect);
  Tick();
}

// The bytes on the screen that a tick changes, the mean over many ticks.
double ChangedBytesPerTick() {
  constexpr int kTicks = 300;
  win::Surface before = platform::ComposeScreen(platform::WithCursor::No);
  std::size_t changed = 0;
  for (int tick = 0; tick < kTicks; ++tick) {
    RunningTick();
    win::Surface after = platform::ComposeScreen(platform::WithCursor::No);
    for (std::size_t i = 0; i < after.pixels.size(); ++i)
      changed += after.pixels[i] != before.pixels[i];
    before = std::move(after);
  }
  return 4.0 * static_cast<double>(changed) / kTicks;
}

void TickOnceReady(benchmark::State& state, const char* picture, bench::Cache cache) {
  ReadyTurn turn(picture);
  for (auto _ : state) {
    if (cache == bench::Cache::Cold) {
      state.PauseTiming();
      bench::EvictCaches();
      state.ResumeTiming();
    }
    RunningTick();
    // Copies to the window wait until its pixels are looked at: a presentation after every tick.
    benchmark::DoNotOptimize(platform::VisibleTopLevelWindows());
  }
  const AnimationState& a = DisplayEngine().animation;
  const std::size_t tileBytes = static_cast<std::size_t>(a.tileWidth) * a.tileHeight * 4;
  const double copied = static_cast<double>(tileBytes);
  const double changed = ChangedBytesPerTick();
  state.counters["copied_bytes"] = copied;
  state.counters["changed_bytes"] = changed;
  state.counters["copied_per_changed"] = changed > 0 ? copied / changed : 0;
  bench::ReportMemcpyRatio(state, 3 * tileBytes, cache);
}

BENCHMARK_CAPTURE(TickOnceReady, pal8_447x447, VISTREL_CORPUS_DIR "/im/pal8_447x447.bmp",
                  bench::Cache::Warm)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickOnceReady, rgb24_447x447, VISTREL_CORPUS_DIR "/im/rgb24_447x447.bmp",
                  bench::Cache::Warm)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickOnceReady, pal8_447x447_cold, VISTREL_CORPUS_DIR "/im/pal8_447x447.bmp",
                  bench::Cache::Cold)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickOnceReady, rgb24_447x447_cold, VISTREL_CORPUS_DIR "/im/rgb24_447x447.bmp",
                  bench::Cache::Cold)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vistrel
