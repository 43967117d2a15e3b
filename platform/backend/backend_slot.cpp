// The one backend of the process.
#include <cassert>

#include "platform/backend/backend.h"

namespace platform {

namespace {
// Being local to the function, the slot is constructed at first use, whatever the order of static
// initialisation.
std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
}  // namespace

Backend& ActiveBackend() {
  assert(Slot() && "no backend: call StartBackend or SetBackend first");
  return *Slot();
}

bool HaveBackend() {
  return Slot() != nullptr;
}

// The previous backend is destroyed here, so references to it from ActiveBackend end.
void SetBackend(std::unique_ptr<Backend> backend) {
  Slot() = std::move(backend);
}

}  // namespace platform
