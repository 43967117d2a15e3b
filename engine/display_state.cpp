#include "engine/display_state.h"

namespace vistrel {

namespace {
DisplayEngineState& Instance() {
  static DisplayEngineState state;
  return state;
}
}  // namespace

DisplayEngineState& DisplayEngine() { return Instance(); }

void ResetDisplayEngine() { Instance() = DisplayEngineState{}; }

}  // namespace vistrel
