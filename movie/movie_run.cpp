#include "movie/movie_run.h"

namespace vistrel {

// No movie is played yet, so there is never one to stop.
void StopMovie() {}

}  // namespace vistrel
