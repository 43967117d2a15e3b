/*
 * Builds the record on first use; a reset assigns into it, keeping references valid.
 */
#include "state/app_state.h"

namespace vistrel {

namespace {
AppStateRecord& Instance() {
  static AppStateRecord state;
  return state;
}
}  // namespace

AppStateRecord& AppState() {
  return Instance();
}

void ResetAppState() {
  Instance() = AppStateRecord{};
}

}  // namespace vistrel
