// What each of the six effects does to the pixels of a frame.
#pragma once

namespace vistrel {

// Works out the frame parameters of frame f (2..9) into DisplayEngine().build.params.
void FrameParameters(int f);
// Applies effect k to the visited pixel (build.pixelX, build.pixelY), writing into working
// copy k.
void MapPixel(int k);
// Writes one destination pixel of working copy k: the loaded picture's pixel (sourceX,
// sourceY), or the background when out is set.
void CopyPixel(int k, int sourceX, int sourceY, int destX, int destY, bool out);

}  // namespace vistrel
