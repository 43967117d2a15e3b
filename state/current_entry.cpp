/*
 * Keeps the decoded entry in a function-local static; its reset restores the member initialisers
 * by plain assignment.
 */
#include "state/current_entry.h"

namespace vistrel {

namespace {
CurrentEntryRecord& Instance() {
  static CurrentEntryRecord entry;
  return entry;
}
}  // namespace

CurrentEntryRecord& CurrentEntry() {
  return Instance();
}

void ResetCurrentEntry() {
  Instance() = CurrentEntryRecord{};
}

}  // namespace vistrel
