// What an AVI file's own headers say, read before any decoder sees the file: whether it names
// the AVI form at all, and the frame sizes its headers claim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::mci {

// Whether the file names the RIFF AVI form in its first twelve bytes.
bool LooksLikeAvi(const std::string& path);

struct ClaimedFrameSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The frame sizes of the header list: the main header's (avih), and for each video stream its
// rectangle (strh, an inside-out one claims no size) and its picture format (strf, the height
// without the sign that orders the rows). Chunks cut short by the file's end claim nothing.
std::vector<ClaimedFrameSize> ClaimedFrameSizes(const std::string& path);

}  // namespace platform::mci
