/*
 * Holds the engine's single shared record, built on first use, and looks up effect flags in the
 * current entry.
 */
#include "engine/display_state.h"

#include "data/image_entry.h"

namespace vistrel {

namespace {
DisplayEngineState& Instance() {
  static DisplayEngineState state;
  return state;
}
}  // namespace

DisplayEngineState& DisplayEngine() {
  return Instance();
}

// StartCycle draws numbers until this returns true, so with all six flags off only noEffects keeps
// it from looping forever.
bool EntryEnablesEffect(int k) {
  const CurrentEntryRecord& entry = CurrentEntry();
  switch (k) {
    case kTwirl:
      return entry.twirl;
    case kFlip:
      return entry.flip;
    case kInvert:
      return entry.invert;
    case kFadeOut:
      return entry.fadeOut;
    case kWipe:
      return entry.wipe;
    case kDropOut:
      return entry.dropOut;
    default:
      return false;
  }
}

void ResetDisplayEngine() {
  // Assigns into the same object, so references taken earlier stay valid.
  Instance() = DisplayEngineState{};
}

}  // namespace vistrel
