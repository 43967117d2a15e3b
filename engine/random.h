// The program's one random generator: uniform integers, re-seeded from the clock at the start
// of every picture's turn and of every animation cycle.
#pragma once

#include <cstdint>
#include <optional>

namespace vistrel {

namespace random_detail {

// A small, fast generator (a 64-bit counter whose steps are mixed by one wide multiplication):
// the frame builder draws once per visited pixel, and each draw depends on the previous one only
// through an addition, so that the draws of a row overlap.
struct Generator {
  std::uint64_t state = 0;
  std::optional<std::uint32_t> fixedSeed;

  // 0 .. range - 1 by multiplying and shifting, drawing again in the rare case that would favour
  // some results.
  std::uint32_t Below(std::uint32_t range) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
    while (true) {
      const std::uint64_t product = static_cast<std::uint64_t>(Next()) * range;
      if (static_cast<std::uint32_t>(product) >= threshold)
        return static_cast<std::uint32_t>(product >> 32);
    }
  }
  std::uint32_t Next() {
    state += 0xA0761D6478BD642Full;
    const unsigned __int128 product =
        static_cast<unsigned __int128>(state) * (state ^ 0xE7037ED1A0B428DBull);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(product >> 64) ^
                                      static_cast<std::uint64_t>(product));
  }
};

inline constinit Generator generator;

}  // namespace random_detail

// A uniformly drawn integer from 0 to n - 1 (0 when n < 1).
inline int Random(int n) {
  return n < 1 ? 0
               : static_cast<int>(random_detail::generator.Below(static_cast<std::uint32_t>(n)));
}

// The draws of count calls of Random(n) in turn, handed to draw one by one. The generator stays
// in a register while the loop runs, whatever draw writes.
template <class F>
void ForEachRandom(int n, int count, F&& draw) {
  random_detail::Generator local = random_detail::generator;
  for (int i = 0; i < count; ++i)
    draw(i, n < 1 ? 0 : static_cast<int>(local.Below(static_cast<std::uint32_t>(n))));
  random_detail::generator.state = local.state;
}

// Seeds the generator from GetTickCount, or from the fixed seed when one is set.
void ReseedRandom();
// Tools and tests: every re-seed uses this seed instead of the clock (nothing: the clock again).
void FixRandomSeed(std::optional<std::uint32_t> seed);

}  // namespace vistrel
