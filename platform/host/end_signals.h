// The termination signals, SIGTERM, SIGINT and SIGHUP: one handler for all three, on every
// backend, notes their arrival so that the run ends as after a normal close, with its clean-up
// done and exit code 0, however many come and whenever they come.
#pragma once

#include "platform/host/host.h"

namespace platform {

// Installs the handler, once for the process and for good: from now on the signals no longer end
// the process at once. To be called before anything is made that the run must remove again.
void CatchEndSignals();
// Whether one of the signals arrived since CatchEndSignals.
bool EndSignalled();
// A descriptor that becomes readable when one of the signals arrives, for a backend that sleeps
// on descriptors; -1 before CatchEndSignals. EndSignalWatch::Tell empties it again.
int EndSignalDescriptor();

// A backend's telling of the signals to the window system: the first pump after one arrived asks
// the run to end, once.
class EndSignalWatch {
 public:
  void Tell(InputSink& sink);

 private:
  bool told_ = false;
};

}  // namespace platform
