/*
 * Reports a failed check as one line on standard error, then aborts without running destructors or
 * exit handlers.
 */
#include "platform/kernel/verify.h"

#include <cstdio>
#include <cstdlib>

namespace win::internal {

void VerifyFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: platform invariant failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace win::internal
