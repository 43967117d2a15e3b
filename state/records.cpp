// The one instance of each process-wide record, owned in one place.
#include "state/app_state.h"
#include "state/config_state.h"
#include "state/current_entry.h"

namespace vistrel {

namespace {

// One struct for the three records, so that the first call of any accessor builds them together.
struct Records {
  AppStateRecord app;
  ConfigStateRecord config;
  CurrentEntryRecord entry;
};

// The reference stays valid between calls: a reset assigns into one member and leaves the other
// two records untouched.
Records& Instance() {
  static Records records;
  return records;
}

}  // namespace

AppStateRecord& AppState() {
  return Instance().app;
}

void ResetAppState() {
  Instance().app = AppStateRecord{};
}

ConfigStateRecord& ConfigState() {
  return Instance().config;
}

void ResetConfigState() {
  Instance().config = ConfigStateRecord{};
}

CurrentEntryRecord& CurrentEntry() {
  return Instance().entry;
}

void ResetCurrentEntry() {
  Instance().entry = CurrentEntryRecord{};
}

}  // namespace vistrel
