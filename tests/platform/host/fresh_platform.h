// The one way a test starts from a fresh platform: every layer's record dropped, no backend, the
// real clock. A test that also starts the program's own records afresh (its app state, current
// entry, display engine, ...) names their resets, which run first, while the platform still
// knows the objects those records hold.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/host/host.h"

namespace vistrel_test {

inline void StartFresh(std::initializer_list<void (*)()> programResets = {}) {
  for (void (*reset)() : programResets)
    reset();
  platform::ResetPlatform();
}

// A test on a fresh platform, which it leaves fresh for the next.
class FreshPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { StartFresh(); }
  void TearDown() override { StartFresh(); }
};

}  // namespace vistrel_test
