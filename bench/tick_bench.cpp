// One animation tick once all frames are ready, for a 447x447 picture on a 1920x1080 screen,
// against a memcpy of the bytes of the three tile copies a tick makes (tile 451x451, 32 bits).
// Counters: memcpy_ns and ratio_to_memcpy (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/memcpy_baseline.h"
#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "platform/backend/headless/headless_backend.h"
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
    platform::SetBackend(std::make_unique<platform::HeadlessBackend>(
        platform::ScreenFormat{kScreenWidth, kScreenHeight, 32},
        std::vector<platform::ScriptAction>{}));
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
    platform::ResetUser();
    platform::SetBackend(nullptr);
  }
};

void TickOnceReady(benchmark::State& state, const char* picture) {
  ReadyTurn turn(picture);
  for (auto _ : state)
    Tick();
  const AnimationState& a = DisplayEngine().animation;
  std::size_t tileBytes = static_cast<std::size_t>(a.tileWidth) * a.tileHeight * 4;
  bench::ReportMemcpyRatio(state, 3 * tileBytes);
}

BENCHMARK_CAPTURE(TickOnceReady, pal8_447x447, VISTREL_CORPUS_DIR "/im/pal8_447x447.bmp")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickOnceReady, rgb24_447x447, VISTREL_CORPUS_DIR "/im/rgb24_447x447.bmp")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vistrel
