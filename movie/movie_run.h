// The playing of movies in the saver.
#pragma once

namespace vistrel {

// Stops the movie that is playing and closes its window; nothing when none plays.
void StopMovie();

}  // namespace vistrel
