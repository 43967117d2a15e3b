// Building the effect frames of the loaded picture, one frame per tick, and switching the
// sequence that is played.
#pragma once

#include <cstdint>
#include <functional>

namespace vistrel {

// What a tool or a test sees of the building: each enabled effect's finished working copy
// (effect, frame 2..9, the copy's header, colour table and pixel rows), before it becomes a
// bitmap.
using FrameObserver = std::function<void(int effect, int frame, const std::uint8_t* workingCopy)>;

// Computes one whole frame of every enabled effect; the observer, if any, sees the copies.
void BuildStep(const FrameObserver& observer = {});
// Switches the played sequence to effect k, or starts building when its frames do not exist.
void BeginEffect(int k);
// Locks working copy k and fills in its header and colour table.
void LockWorkingCopy(int k);
// Turns the finished frame into bitmaps, shown first to the observer if any, and moves on to the
// next frame.
void FinishFrame(const FrameObserver& observer = {});
// Sets up the building: strides, working copies, the picture's bitmap made again. A picture
// whose working copies cannot be had, or whose depth the mappings do not know (other than 4, 8
// and 24 bits, and neither black-and-white nor compressed), is built as in a turn without
// effects: noEffects is set, and the plain picture shows.
void PrepareBuild();
// Unlocks and frees the working copies that are held and forgets them; a building still in
// progress ends with them (effectBeingBuilt = 0). For the end of a turn.
void ReleaseWorkingCopies();

}  // namespace vistrel
