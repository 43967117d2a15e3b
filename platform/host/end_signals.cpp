#include "platform/host/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t endSignalled = 0;
// The pipe that wakes a backend asleep on descriptors: the handler writes, the backend reads.
int wakeRead = -1;
int wakeWrite = -1;
bool caught = false;

void NoteEndSignal(int) {
  const int saved = errno;
  endSignalled = 1;
  // A full pipe wakes its reader already.
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

void CatchEndSignals() {
  if (caught) return;
  caught = true;
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  // Work under way (a file being copied) goes on; a sleep on descriptors still ends.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals)
    sigaddset(&action.sa_mask, signal);
  for (int signal : kEndSignals)
    ::sigaction(signal, &action, nullptr);
}

bool EndSignalled() {
  return endSignalled != 0;
}

int EndSignalDescriptor() {
  return wakeRead;
}

void EndSignalWatch::Tell(InputSink& sink) {
  if (!EndSignalled()) return;
  // Emptied, so that a backend does not wake for signals it has told already.
  char bytes[64];
  while (wakeRead >= 0 && ::read(wakeRead, bytes, sizeof bytes) > 0) {
  }
  if (told_) return;
  told_ = true;
  sink.EndRequest();
}

}  // namespace platform
