// Checks of the platform's own invariants, on in every build: a check that fails is a fault in
// the platform, not in its caller's input, so it says what failed and where and ends the
// process rather than go on with broken records.
#pragma once

namespace win::internal {

[[noreturn]] void VerifyFailed(const char* condition, const char* file, int line);

}  // namespace win::internal

#define VISTREL_VERIFY(condition)     \
  ((condition) ? static_cast<void>(0) \
               : ::win::internal::VerifyFailed(#condition, __FILE__, __LINE__))
