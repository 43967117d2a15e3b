#include "engine/random.h"

#include <random>

#include "platform/kernel/kernel.h"

namespace vistrel {

namespace {
struct Generator {
  std::mt19937 engine{0};
  std::optional<std::uint32_t> fixedSeed;
};
Generator& State() {
  static Generator generator;
  return generator;
}
}  // namespace

int Random(int n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(State().engine);
}

void ReseedRandom() { State().engine.seed(State().fixedSeed.value_or(win::GetTickCount())); }

void FixRandomSeed(std::optional<std::uint32_t> seed) {
  State().fixedSeed = seed;
  ReseedRandom();
}

}  // namespace vistrel
