// The kernel's record: the object table and the profile files read lately.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/internal/profile_cache.h"
#include "platform/kernel/layer_state.h"

namespace win::internal {

struct KernelState : platform::LayerState {
  ProfileCache profiles;
  // Dropped first: the objects' destructors may still look up others in it.
  HandleTable handles;
};

KernelState& Kernel();

}  // namespace win::internal
