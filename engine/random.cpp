#include "engine/random.h"

#include "platform/kernel/kernel.h"

namespace vistrel {

namespace {

// A small, fast generator (xorshift with a 64-bit state, scrambled by a multiplication): the
// frame builder draws once per pixel.
struct Generator {
  std::uint64_t state = 1;
  std::optional<std::uint32_t> fixedSeed;

  void Seed(std::uint32_t seed) {
    // Spreads the seed's bits; the state must never be zero.
    state = (static_cast<std::uint64_t>(seed) << 32 | seed) ^ 0x9E3779B97F4A7C15ull;
    if (state == 0) state = 1;
  }
  std::uint32_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
  }
};

Generator& State() {
  static Generator generator;
  return generator;
}

}  // namespace

int Random(int n) {
  if (n < 1) return 0;
  // Multiply and shift, drawing again in the rare case that would favour some results.
  auto range = static_cast<std::uint32_t>(n);
  std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
  while (true) {
    std::uint64_t product = static_cast<std::uint64_t>(State().Next()) * range;
    if (static_cast<std::uint32_t>(product) >= threshold) return static_cast<int>(product >> 32);
  }
}

void ReseedRandom() {
  State().Seed(State().fixedSeed.value_or(win::GetTickCount()));
}

void FixRandomSeed(std::optional<std::uint32_t> seed) {
  State().fixedSeed = seed;
  ReseedRandom();
}

}  // namespace vistrel
