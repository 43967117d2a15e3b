// Picture files of any content as a turn's picture: loading, one whole building pass of the
// effects the first byte enables, some animation ticks and the end of the turn. Nothing is read
// or written out of bounds, and the turn leaves no object behind.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/kernel/handles.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;

// A screen, a window to draw in, and the file the pictures are written to.
std::string Setup() {
  platform::UseBackend(
      std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{320, 240, 32}));
  for (int i = win::WHITE_BRUSH; i <= win::SYSTEM_FIXED_FONT; ++i)
    win::GetStockObject(i);
  win::DeleteDC(win::CreateCompatibleDC(win::HDC{}));
  win::WNDCLASS windowClass;
  windowClass.lpfnWndProc = win::DefWindowProc;
  windowClass.lpszClassName = "FuzzPicture";
  win::RegisterClass(&windowClass);
  vistrel::DisplayEngine().window =
      win::CreateWindowEx(0, "FuzzPicture", "fuzz", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 320, 240,
                          win::HWND{}, 0, 0, nullptr);
  const char* tmp = std::getenv("TMPDIR");
  std::string directory = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistrel-fuzz-XXXXXX";
  if (!::mkdtemp(directory.data())) std::abort();
  return directory + "/picture.bmp";
}

std::array<std::size_t, static_cast<std::size_t>(win::HandleKind::Count)> Live() {
  std::array<std::size_t, static_cast<std::size_t>(win::HandleKind::Count)> counts{};
  for (std::size_t k = 0; k < counts.size(); ++k)
    counts[k] = win::HandleTable::Get().LiveCount(static_cast<win::HandleKind>(k));
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = Setup();
  if (size < 1 || size > kMaxInput) return 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(data + 1, 1, size - 1, file) != size - 1 || std::fclose(file) != 0)
    std::abort();

  vistrel::CurrentEntryRecord& entry = vistrel::CurrentEntry();
  entry.path = path;
  std::uint8_t flags = data[0];
  entry.twirl = flags & 0x01;
  entry.flip = flags & 0x02;
  entry.invert = flags & 0x04;
  entry.fadeOut = flags & 0x08;
  entry.wipe = flags & 0x10;
  entry.dropOut = flags & 0x20;
  entry.centered = flags & 0x40;
  entry.leftRight = flags & 0x80;
  auto before = Live();
  vistrel::StartEntry();
  vistrel::BuildState& build = vistrel::DisplayEngine().build;
  for (int tick = 0; tick < 24; ++tick) {
    if (build.pendingEffect > 0) {
      vistrel::BeginEffect(build.pendingEffect);
    } else if (build.effectBeingBuilt > 0) {
      vistrel::BuildStep();
    }
    vistrel::Tick();
  }
  vistrel::EndEntry();
  if (Live() != before) std::abort();
  return 0;
}
