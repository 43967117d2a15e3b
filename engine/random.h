// The program's one random generator: uniform integers, re-seeded from the clock at the start
// of every picture's turn and of every animation cycle.
#pragma once

#include <cstdint>
#include <optional>

namespace vistrel {

// A uniformly drawn integer from 0 to n - 1 (0 when n < 1).
int Random(int n);
// Seeds the generator from GetTickCount, or from the fixed seed when one is set.
void ReseedRandom();
// Tools and tests: every re-seed uses this seed instead of the clock (nothing: the clock again).
void FixRandomSeed(std::optional<std::uint32_t> seed);

}  // namespace vistrel
