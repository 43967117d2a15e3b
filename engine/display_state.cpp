#include "engine/display_state.h"

#include "data/image_entry.h"
#include "platform/kernel/handles.h"

namespace vistrel {

namespace {
// The state's bitmaps are deleted through the object table when the state goes at the end of the
// process: the table is made first, so that it goes after the state.
struct EngineInstance {
  win::HandleTable& table = win::HandleTable::Get();
  DisplayEngineState state;
};

DisplayEngineState& Instance() {
  static EngineInstance instance;
  return instance.state;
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
  Instance().turnBitmaps.Abandon();
  Instance() = DisplayEngineState{};
}

}  // namespace vistrel
