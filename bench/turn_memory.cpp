// The memory one turn takes: a 447x447 24-bit picture with all six effects on a 1920x1080
// screen, run headless through its building and a minute of animation at 10 ms a tick, long
// enough to show every effect's frames, as the running saver does. Prints the
// process's peak resident size (target: at most 80 MB), and the largest live size of the global
// memory blocks seen at the end of a tick.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/kernel.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"

int main(int argc, char** argv) {
  using namespace vistrel;
  const char* picture = argc > 1 ? argv[1] : VISTREL_CORPUS_DIR "/im/rgb24_447x447.bmp";
  platform::UseBackend(
      std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{1920, 1080, 32}));
  win::WNDCLASS windowClass;
  windowClass.lpfnWndProc = win::DefWindowProc;
  windowClass.lpszClassName = "TurnMemory";
  win::RegisterClass(&windowClass);
  DisplayEngine().window = win::CreateWindowEx(0, "TurnMemory", "", win::WS_POPUP | win::WS_VISIBLE,
                                               0, 0, 1920, 1080, win::HWND{}, 0, 0, nullptr);
  CurrentEntryRecord& entry = CurrentEntry();
  entry.path = picture;
  entry.twirl = entry.flip = entry.invert = entry.fadeOut = entry.wipe = entry.dropOut = true;
  StartEntry();
  BuildState& build = DisplayEngine().build;
  std::size_t blockBytes = 0;
  auto& clock = static_cast<platform::VirtualClock&>(platform::ActiveClock());
  for (int tick = 0; tick < 6000; ++tick) {
    clock.Advance(10);
    if (build.pendingEffect > 0) {
      BeginEffect(build.pendingEffect);
    } else if (build.effectBeingBuilt > 0) {
      BuildStep();
    }
    Tick();
    std::size_t live = 0;
    win::HandleTable::Get().ForEach(win::HandleKind::GlobalMemory, [&](std::uint32_t raw, auto*) {
      live += win::GlobalSize(win::HGLOBAL{raw});
    });
    blockBytes = std::max(blockBytes, live);
  }
  if (!build.framesReady) {
    std::fprintf(stderr, "turn_memory: %s did not build\n", picture);
    return 1;
  }
  std::size_t bitmaps = win::HandleTable::Get().LiveCount(win::HandleKind::Bitmap);
  EndEntry();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double peakMb = usage.ru_maxrss / 1024.0;
  std::printf(
      "picture %s on 1920x1080: peak RSS %.1f MB (target at most 80 MB, ratio %.2f); "
      "global blocks at most %.1f MB; %zu bitmaps live while animating\n",
      picture, peakMb, peakMb / 80.0, blockBytes / 1048576.0, bitmaps);
  return peakMb <= 80.0 ? 0 : 1;
}
