// One BuildStep, that is one frame of all six effects, for a 447x447 picture at 8 and 24 bits,
// against a memcpy of the six working copies' bytes. Counters, each the median of its runs (the
// machine may be shared): build_us (the whole step), of it pass_us (the mapping pass) and
// bitmaps_us (the six frames made into bitmaps), draws_us (what FadeOut's draws alone cost, one
// per visited pixel), memcpy_us, ratio = build_us / memcpy_us and pass_ratio = pass_us /
// memcpy_us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "data/image_entry.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"

namespace vistrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 447;
constexpr char kWindowClass[] = "FrameBenchWindow";

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Takes a copy, because nth_element reorders it. With an even count the upper of the two middle
// values is returned: 3 for 1, 2, 3, 4. No values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// A turn of a random 447x447 picture with all six effects, its building begun.
class FrameBench {
 public:
  // The order matters: the backend comes before the window, the window before its device context,
  // and the effects, seed and picture before BeginEffect starts the building.
  explicit FrameBench(int bitCount) {
    platform::UseBackend(
        std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{640, 480, 32}));
    win::WNDCLASS windowClass;
    windowClass.lpfnWndProc = win::DefWindowProc;
    windowClass.lpszClassName = kWindowClass;
    win::RegisterClass(&windowClass);
    DisplayEngineState& engine = DisplayEngine();
    engine.window = win::CreateWindowEx(0, kWindowClass, "", win::WS_POPUP, 0, 0, 640, 480,
                                        win::HWND{}, 0, 0, nullptr);
    engine.device.windowDC = win::GetWindowDC(engine.window);
    win::GetClientRect(engine.window, &engine.device.clientRect);
    engine.device.backgroundIndex = 7;
    engine.device.backgroundRGB = {0x11, 0x22, 0xEE};
    CurrentEntryRecord& entry = CurrentEntry();
    entry.twirl = entry.flip = entry.invert = entry.fadeOut = entry.wipe = entry.dropOut = true;
    // A fixed seed gives each run the same sequence of draws, so that timings can be compared.
    FixRandomSeed(1);
    LoadPicture(bitCount);
    BeginEffect(kTwirl);
  }
  // The object stands for global engine and platform state that its destructor takes down, so a
  // copy would take it down twice.
  FrameBench(const FrameBench&) = delete;
  FrameBench& operator=(const FrameBench&) = delete;
  // Undoes the set-up: the entry ends while its window still exists, the window goes while the
  // engine record still holds its handle, and the platform is reset last, leaving the next
  // benchmark a fresh start.
  ~FrameBench() {
    EndEntry();
    win::DestroyWindow(DisplayEngine().window);
    FixRandomSeed(std::nullopt);
    ResetDisplayEngine();
    ResetCurrentEntry();
    platform::ResetPlatform();
  }

  // Frames 2 to 8 in turn, each built afresh; the bitmaps of the last one are deleted.
  void NextFrame() {
    DisplayEngineState& engine = DisplayEngine();
    BuildState& build = engine.build;
    // The frame the previous step finished. Frame 1 is left alone, as its slot for the first
    // effect holds the loaded picture.
    const int built = build.frameBeingBuilt - 1;
    if (built >= 2) {
      for (int k = 1; k <= kEffectCount; ++k) {
        win::HBITMAP& frame = engine.frames.effectFrames[k][built];
        engine.turnBitmaps.Delete(frame);
        // Cleared so that no deleted handle stays in the table.
        frame = {};
      }
    }
    // After frame 8 the count stands at 9: frame 8 has been deleted above, and building starts
    // over at 2.
    if (build.frameBeingBuilt > 8) build.frameBeingBuilt = 2;
  }

  // The draws of one FadeOut frame: one per visited pixel.
  static double DrawsMicroseconds() {
    // Every second pixel in each direction: 447 / 2 + 1 = 224, so 224 * 224 = 50176 draws.
    const int visits = (kSide / 2 + 1) * (kSide / 2 + 1);
    std::vector<double> runs;
    for (int run = 0; run < 21; ++run) {
      const auto start = Clock::now();
      for (int i = 0; i < visits; ++i)
        benchmark::DoNotOptimize(Random(9));
      runs.push_back(Microseconds(Clock::now() - start));
    }
    return Median(std::move(runs));
  }

  // Many copies of the six working copies' bytes.
  double MemcpyMicroseconds() const {
    // The size of the whole block, header and palette included, not just the pixels.
    const std::size_t size = win::GlobalSize(DisplayEngine().picture.dibBlock);
    // Each effect has its own pair of buffers, as the working copies are separate memory. Filling
    // them here also keeps the first touch of their pages out of the timing.
    std::vector<std::vector<std::uint8_t>> from(kEffectCount, std::vector<std::uint8_t>(size, 1));
    std::vector<std::vector<std::uint8_t>> to(kEffectCount, std::vector<std::uint8_t>(size));
    std::vector<double> runs;
    for (int run = 0; run < 201; ++run) {
      const auto start = Clock::now();
      for (int k = 0; k < kEffectCount; ++k) {
        std::memcpy(to[k].data(), from[k].data(), size);
        // Keeps the compiler from dropping copies whose result is not read.
        benchmark::ClobberMemory();
      }
      runs.push_back(Microseconds(Clock::now() - start));
    }
    return Median(std::move(runs));
  }

 private:
  // A picture of random pixels (and, below 24 bits, a random palette of 256 colours).
  static void LoadPicture(int bitCount) {
    const int colors = bitCount == 24 ? 0 : 256;
    // Rows are padded to a multiple of 4 bytes: 447 pixels take 448 bytes at 8 bits, and 1344
    // instead of 1341 at 24.
    const std::int32_t stride = (kSide * bitCount + 31) / 32 * 4;
    // 40 bytes of header plus 4 per colour: 1064 at 8 bits, 40 at 24, where the pixels follow the
    // header directly.
    const std::int32_t headerSize = 40 + 4 * colors;
    const std::int32_t dataSize = headerSize + stride * kSide;
    LoadedPicture& picture = DisplayEngine().picture;
    picture.dibBlock = win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(dataSize));
    // The block is not unlocked here, since picture.header and picture.bits keep pointing into it.
    auto* bytes = static_cast<std::uint8_t*>(win::GlobalLock(picture.dibBlock));
    std::mt19937 random(7);
    // Starts behind the header and so fills palette and pixels alike. The generator's fixed seed
    // makes the picture the same in each run.
    for (std::int32_t i = 40; i < dataSize; ++i)
      bytes[i] = static_cast<std::uint8_t>(random());
    auto* header = reinterpret_cast<win::BITMAPINFOHEADER*>(bytes);
    *header = {.biSize = 40,
               .biWidth = kSide,
               .biHeight = kSide,
               .biPlanes = 1,
               .biBitCount = static_cast<win::WORD>(bitCount),
               .biClrUsed = static_cast<win::DWORD>(colors)};
    // LOGPALETTE declares a single entry at its end, so the room for 256 entries of 4 bytes after
    // the 4 leading bytes is set aside by hand.
    std::vector<std::uint8_t> logPalette(4 + 4 * 256);
    auto* palette = reinterpret_cast<win::LOGPALETTE*>(logPalette.data());
    palette->palNumEntries = static_cast<win::WORD>(colors);
    for (int i = 0; i < colors; ++i) {
      const std::uint8_t* quad = bytes + 40 + 4 * i;
      // The colour table stores blue, green, red, while a palette entry starts with red, hence the
      // reversed indexes.
      palette->palPalEntry[i] = {quad[2], quad[1], quad[0], 4};
    }
    picture.header = header;
    picture.bits = bytes + headerSize;
    picture.headerSize = headerSize;
    picture.dataSize = dataSize;
    picture.colorCount = colors;
    picture.bitCount = static_cast<std::int16_t>(bitCount);
    if (colors > 0) picture.palette = win::CreatePalette(palette);
    // The first effect's frame 1 is the unchanged picture, handed to turnBitmaps like the built
    // frames that NextFrame deletes through it.
    DisplayEngine().frames.effectFrames[1][1] = DisplayEngine().turnBitmaps.Adopt(
        win::CreateDIBitmap(DisplayEngine().device.windowDC, header, win::CBM_INIT, picture.bits,
                            reinterpret_cast<const win::BITMAPINFO*>(header), win::DIB_RGB_COLORS,
                            static_cast<win::DWORD>(dataSize - headerSize)));
  }
};

void BuildOneFrame(benchmark::State& state, int bitCount) {
  FrameBench bench(bitCount);
  // Both yardsticks are measured before the loop, so their cost is in no iteration.
  const double memcpyUs = bench.MemcpyMicroseconds();
  const double drawsUs = FrameBench::DrawsMicroseconds();
  Clock::time_point passEnd;
  // The call for kTwirl splits the step in two: the time before it counts as the pass, the rest as
  // bitmaps. In one iteration the two add up to the whole step, though their medians need not.
  const FrameObserver observer = [&](int k, int, const std::uint8_t*) {
    if (k == kTwirl) passEnd = Clock::now();
  };
  std::vector<double> builds, passes, bitmaps;
  for (auto _ : state) {
    // Outside the timed span, so deleting the previous frame's bitmaps is not counted.
    bench.NextFrame();
    const auto start = Clock::now();
    BuildStep(observer);
    const auto end = Clock::now();
    // The library expects seconds here, while the counters are kept in microseconds.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    builds.push_back(Microseconds(end - start));
    passes.push_back(Microseconds(passEnd - start));
    bitmaps.push_back(Microseconds(end - passEnd));
  }
  // Kept in a variable because build_us and ratio both use it and the vector has been moved from.
  const double buildUs = Median(std::move(builds));
  const double passUs = Median(std::move(passes));
  state.counters["build_us"] = buildUs;
  state.counters["pass_us"] = passUs;
  state.counters["bitmaps_us"] = Median(std::move(bitmaps));
  state.counters["draws_us"] = drawsUs;
  state.counters["memcpy_us"] = memcpyUs;
  state.counters["ratio"] = buildUs / memcpyUs;
  state.counters["pass_ratio"] = passUs / memcpyUs;
}

// UseManualTime makes the library report the times passed to SetIterationTime; its own clock would
// include NextFrame.
BENCHMARK_CAPTURE(BuildOneFrame, pal8_447x447, 8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildOneFrame, rgb24_447x447, 24)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vistrel
