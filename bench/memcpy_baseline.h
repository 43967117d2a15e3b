// The time an in-process memcpy of a number of bytes takes: the yardstick our benchmarks
// report their ratios against.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace vistrel::bench {

// Whether a measurement starts with the data in the processor's caches or out of them.
enum class Cache { Warm, Cold };

// Pushes everything out of the caches by writing a buffer larger than the last-level cache
// (32 MB on the machines we measure on).
inline void EvictCaches() {
  static std::vector<char> buffer(std::size_t{64} << 20);
  static char round = 0;
  std::memset(buffer.data(), ++round, buffer.size());
  benchmark::ClobberMemory();
}

// Nanoseconds for one memcpy of `bytes`, the best of several rounds.
inline double MemcpyNanoseconds(std::size_t bytes, Cache cache = Cache::Warm) {
  std::vector<char> from(bytes, 1), to(bytes);
  double best = 1e300;
  for (int round = 0; round < 20; ++round) {
    const int copies = cache == Cache::Warm ? 50 : 1;
    if (cache == Cache::Cold) EvictCaches();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
    }
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / copies);
  }
  return best;
}

// Reports the benchmark's time per iteration as a multiple of the memcpy of `bytes`.
inline void ReportMemcpyRatio(benchmark::State& state, std::size_t bytes,
                              Cache cache = Cache::Warm) {
  double memcpy = MemcpyNanoseconds(bytes, cache);
  state.counters["memcpy_ns"] = memcpy;
  // An inverted rate is seconds per iteration divided by the value.
  state.counters["ratio_to_memcpy"] = benchmark::Counter(
      memcpy * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace vistrel::bench
