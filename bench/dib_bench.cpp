// DecodeDib of a 447x447 picture at 4, 8 and 24 bits, beside a memcpy of its output bytes
// (447 x 447 x 4). The x_memcpy counter is the time of a decode over the time of that copy; the
// target is at most 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/internal/dib_decoder.h"

namespace {

constexpr int kSide = 447;
// Four bytes for each decoded pixel, whatever the input depth: 447 x 447 x 4 = 799,236.
constexpr std::size_t kOutputBytes = std::size_t{kSide} * kSide * sizeof(std::uint32_t);

struct Dib {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;
};

// A bottom-up BI_RGB picture of random pixels, with a full colour table of random colours.
Dib MakeDib(int bitCount) {
  win::BITMAPINFOHEADER header{.biSize = sizeof(win::BITMAPINFOHEADER),
                               .biWidth = kSide,
                               .biHeight = kSide,
                               .biPlanes = 1,
                               .biBitCount = static_cast<win::WORD>(bitCount)};
  // The fixed seed gives the same picture in every run, so times can be compared between runs.
  std::mt19937 random(447);
  auto randomBytes = [&](std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(random());
    return bytes;
  };
  Dib dib;
  dib.info.resize(sizeof header);
  std::memcpy(dib.info.data(), &header, sizeof header);
  // The table follows the header directly: 16 colours (64 bytes) at 4 bits, 256 (1024 bytes) at 8
  // bits, none at 24.
  if (bitCount <= 8) {
    auto table = randomBytes((std::size_t{1} << bitCount) * sizeof(win::RGBQUAD));
    dib.info.insert(dib.info.end(), table.begin(), table.end());
  }
  // Rows are padded to whole 32-bit units. At 4 bits, 447 pixels take 1788 bits, which round up to
  // 56 units or 224 bytes; at 8 bits a row is 448 bytes and at 24 bits 1344.
  std::size_t stride = (std::size_t{kSide} * bitCount + 31) / 32 * 4;
  dib.bits = randomBytes(stride * kSide);
  return dib;
}

void BM_DecodeDib(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Dib dib = MakeDib(static_cast<int>(state.range(0)));
  std::vector<std::uint32_t> copy(std::size_t{kSide} * kSide);
  std::chrono::duration<double> decoding{};
  std::chrono::duration<double> copying{};
  for (auto _ : state) {
    // Decode and copy are timed back to back in each iteration, so a change in the machine's load
    // tends to touch both sums. Only the decode is reported as the iteration's time.
    auto start = Clock::now();
    auto surface = win::internal::DecodeDib(dib.info, dib.bits);
    benchmark::DoNotOptimize(surface->pixels.data());
    auto decoded = Clock::now();
    std::memcpy(copy.data(), surface->pixels.data(), kOutputBytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    auto copied = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(decoded - start).count());
    decoding += decoded - start;
    copying += copied - decoded;
  }
  // The sum is in seconds, so it is scaled to microseconds and shared out per iteration. The ratio
  // below needs no such step, as both sums cover the same iterations.
  state.counters["memcpy_us"] = copying.count() * 1e6 / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = decoding / copying;
}
BENCHMARK(BM_DecodeDib)
    ->ArgName("bits")
    ->Arg(4)
    ->Arg(8)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same copy measured alone, between buffers already written once, so that first-touch page
// faults stay out of the loop.
void BM_MemcpyOfTheOutput(benchmark::State& state) {
  std::vector<std::uint32_t> from(std::size_t{kSide} * kSide, 1);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kOutputBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyOfTheOutput)->Unit(benchmark::kMicrosecond);

}  // namespace
