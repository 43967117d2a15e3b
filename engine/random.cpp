#include "engine/random.h"

#include "platform/kernel/kernel.h"

namespace vistrel {

void ReseedRandom() {
  random_detail::Generator& generator = random_detail::generator;
  const std::uint32_t seed = generator.fixedSeed.value_or(win::GetTickCount());
  // Spreads the seed's bits over the whole state.
  generator.state = (static_cast<std::uint64_t>(seed) << 32 | seed) ^ 0x9E3779B97F4A7C15ull;
}

void FixRandomSeed(std::optional<std::uint32_t> seed) {
  random_detail::generator.fixedSeed = seed;
  ReseedRandom();
}

}  // namespace vistrel
