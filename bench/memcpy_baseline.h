// The time an in-process memcpy of a number of bytes takes: the yardstick our benchmarks
// report their ratios against.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace vistrel::bench {

// Nanoseconds for one memcpy of `bytes`, the best of several rounds.
inline double MemcpyNanoseconds(std::size_t bytes) {
  std::vector<char> from(bytes, 1), to(bytes);
  double best = 1e300;
  for (int round = 0; round < 20; ++round) {
    auto start = std::chrono::steady_clock::now();
    constexpr int kCopies = 50;
    for (int i = 0; i < kCopies; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
    }
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kCopies);
  }
  return best;
}

// Reports the benchmark's time per iteration as a multiple of the memcpy of `bytes`.
inline void ReportMemcpyRatio(benchmark::State& state, std::size_t bytes) {
  double memcpy = MemcpyNanoseconds(bytes);
  state.counters["memcpy_ns"] = memcpy;
  // An inverted rate is seconds per iteration divided by the value.
  state.counters["ratio_to_memcpy"] = benchmark::Counter(
      memcpy * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace vistrel::bench
