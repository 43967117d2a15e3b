// Decodes arbitrary entry text as the run loop does, reads every numeric field and composes the
// entry again; what is composed must decode to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/image_entry.h"
#include "state/app_state.h"

namespace {

void Require(bool condition) {
  // Aborting makes the fuzzer report the input as a crash, in builds with NDEBUG too.
  if (!condition) std::abort();
}

// Leaves out location, which the caller checks on its own.
bool SameFields(const vistrel::CurrentEntryRecord& a, const vistrel::CurrentEntryRecord& b) {
  return a.path == b.path && a.backRed == b.backRed && a.backGreen == b.backGreen &&
         a.backBlue == b.backBlue && a.secondsOnScreen == b.secondsOnScreen &&
         a.delayMs == b.delayMs && a.flip == b.flip && a.twirl == b.twirl && a.invert == b.invert &&
         a.fadeOut == b.fadeOut && a.wipe == b.wipe && a.dropOut == b.dropOut &&
         a.floating == b.floating && a.centered == b.centered && a.leftRight == b.leftRight &&
         a.isMovie == b.isMovie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vistrel;
  // The length is passed because the input has no terminator and may hold zero bytes.
  const std::string entry(reinterpret_cast<const char*>(data), size);
  // Both records outlive a call, so without the resets one input's result could depend on those
  // before it.
  ResetAppState();
  ResetCurrentEntry();
  AppState().imageList[1] = entry;
  AppState().entryCount = 1;
  AppState().nextEntry = 1;
  SelectNextEntry();
  // With one entry in the list, the turn after entry 1 is entry 1 again.
  Require(AppState().nextEntry == 1);
  Require(StoredFileEnd() == AppState().listOffset);
  for (int n = 0; n <= 6; ++n)
    (void)EntryField(entry, n);
  (void)EntryNumber(entry);

  const CurrentEntryRecord decoded = CurrentEntry();
  CurrentEntryRecord again;
  DecodeEntry(ComposeEntry(), again);
  // Movie entries are exempt from the round trip; for others the composed text must give location
  // 0, whatever the input's was.
  if (!decoded.isMovie) Require(SameFields(again, decoded) && again.location == 0);
  return 0;
}
