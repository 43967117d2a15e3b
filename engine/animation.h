// The start of a picture's turn, the animation tick and the movement of the tile.
#pragma once

namespace vistrel {

// Starts the turn of the current entry when it is a picture.
void StartEntry();
// One tick of timer 1, after the frame builder has had its turn.
void Tick();
// All frames are ready: the picture starts from its place and moves.
void ShowStart();
// The background brush, palette index and colour of the current entry.
void MakeBackgroundBrush();
// Whether the current entry's seconds on screen end its turn and the list goes on to the next
// entry: seconds are given, the list has another entry, and this is not a single-image test.
bool ListGoesOn();
// Timer 4 counts the current entry's seconds on screen, from 0.
void StartSecondsCount();

}  // namespace vistrel
