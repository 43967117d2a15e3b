// A movie's turn in the saver window: its start, its replays, its end, and the copying of a
// movie stored inside a generated saver to a temporary file.
#pragma once

#include "platform/framework/framework.h"

namespace vistrel {

// Starts the current entry's movie, centred in the saver window, and plays it.
void StartMovie(framework::Window& saverWindow);
// Points the current entry's path at a temporary copy of its stored movie, copying it out of
// the running saver the first time in the run; keeps the path when the copy cannot be made or
// cannot be copied whole (no part of a copy is left behind).
void ExtractStoredMovie();
// Ends the movie's turn: hides and destroys its window and closes the device.
void StopMovie();
// Whether a movie is on the screen, between a StartMovie that could open it and StopMovie.
bool MovieShown();
// Whether the device could not open the current movie: its turn then ends, as a picture's does,
// when its seconds on screen are counted out.
bool MovieRefused();
// Lets the movies that could not be opened in this saver run show their message box again in
// the next one; each shows it only once in a run.
void ForgetRefusedMovies();
// The movie has stopped playing: the turn goes on (true) while the entry's seconds are not used
// up or in a single-image test, with the movie played again; false when the turn is over. A
// playback that ended sooner than the shortest play is told as ended once that time is over.
bool ReplayMovie();

}  // namespace vistrel
