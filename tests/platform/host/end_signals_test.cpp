// The termination signals, caught: the process lives on through any number of them, and a
// backend hears of them once, also while it sleeps on descriptors.
#include "platform/host/end_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace platform {
namespace {

// Counts the end requests; the other input is of no interest here.
class EndRequests final : public InputSink {
 public:
  void MouseMove(int, int) override {}
  void Button(MouseButton, Press, int, int) override {}
  void Key(int, Press) override {}
  void Focus(win::HWND) override {}
  void FocusLost() override {}
  void CloseRequest(win::HWND) override {}
  void EndRequest() override { ++count; }
  void ScreenResized() override {}
  int count = 0;
};

bool Readable(int descriptor) {
  pollfd awaited{descriptor, POLLIN, 0};
  return poll(&awaited, 1, 0) == 1;
}

TEST(EndSignalsTest, EverySignalIsNotedAndToldOnce) {
  CatchEndSignals();
  ASSERT_GE(EndSignalDescriptor(), 0);
  EndRequests sink;
  EndSignalWatch watch;
  watch.Tell(sink);
  EXPECT_FALSE(EndSignalled());
  EXPECT_FALSE(Readable(EndSignalDescriptor()));
  EXPECT_EQ(sink.count, 0);

  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGTERM, SIGTERM}) {
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_TRUE(EndSignalled()) << signal;
    EXPECT_TRUE(Readable(EndSignalDescriptor())) << "a sleep on it ends: " << signal;
    watch.Tell(sink);
    EXPECT_EQ(sink.count, 1) << signal;
    EXPECT_FALSE(Readable(EndSignalDescriptor())) << "emptied: " << signal;
  }
}

}  // namespace
}  // namespace platform
