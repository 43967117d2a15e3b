// BitBlt SRCCOPY of a 447x447 picture between memory device contexts, as a multiple of a memcpy
// of the same bytes (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/memcpy_baseline.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/user/host_input.h"

namespace {

constexpr int kSide = 447;
constexpr std::size_t kBytes = std::size_t{kSide} * kSide * 4;

void UseHeadlessScreen() {
  if (!platform::HaveBackend()) {
    platform::UseBackend(
        std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{1920, 1080, 32}));
  }
}

void BM_BitBltSrcCopy(benchmark::State& state) {
  UseHeadlessScreen();
  using namespace win;
  HDC source = CreateCompatibleDC(HDC{});
  HDC dest = CreateCompatibleDC(HDC{});
  HBITMAP a = CreateCompatibleBitmap(source, kSide, kSide);
  HBITMAP b = CreateCompatibleBitmap(dest, kSide, kSide);
  SelectObject(source, a);
  SelectObject(dest, b);
  for (auto _ : state) {
    BitBlt(dest, 0, 0, kSide, kSide, source, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  vistrel::bench::ReportMemcpyRatio(state, kBytes);
  DeleteDC(source);
  DeleteDC(dest);
  DeleteObject(a);
  DeleteObject(b);
}
BENCHMARK(BM_BitBltSrcCopy);

}  // namespace
