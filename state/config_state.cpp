/*
 * Hands out a lazily built record; resetting overwrites it in place, so earlier references still
 * work.
 */
#include "state/config_state.h"

namespace vistrel {

namespace {
ConfigStateRecord& Instance() {
  static ConfigStateRecord state;
  return state;
}
}  // namespace

ConfigStateRecord& ConfigState() {
  return Instance();
}

void ResetConfigState() {
  Instance() = ConfigStateRecord{};
}

}  // namespace vistrel
