#include "platform/mci/internal/avi_headers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform::mci {

namespace {

// The chunks of a RIFF file: an id of four characters, a little-endian 32-bit size, the data,
// and a pad byte after data of odd size. A list's data begins with the four characters of its
// type; its chunks follow.
struct ChunkHeader {
  std::array<char, 4> id;
  std::uint32_t size;
};
static_assert(sizeof(ChunkHeader) == 8);

// AVIMAINHEADER (avih), as far as the frame size.
struct MainHeader {
  std::uint32_t microSecPerFrame, maxBytesPerSec, paddingGranularity, flags, totalFrames,
      initialFrames, streams, suggestedBufferSize, width, height;
};
static_assert(offsetof(MainHeader, width) == 32 && sizeof(MainHeader) == 40);

// AVISTREAMHEADER (strh), whose rcFrame ends it.
struct StreamHeader {
  std::array<char, 4> type, handler;
  std::uint32_t flags;
  std::uint16_t priority, language;
  std::uint32_t initialFrames, scale, rate, start, length, suggestedBufferSize, quality, sampleSize;
  std::int16_t left, top, right, bottom;
};
static_assert(offsetof(StreamHeader, left) == 48 && sizeof(StreamHeader) == 56);

// BITMAPINFOHEADER (strf of a video stream), as far as the frame size.
struct PictureFormat {
  std::uint32_t size;
  std::int32_t width, height;
};
static_assert(sizeof(PictureFormat) == 12);

// Chunks looked at in one list at most: the headers come in the first few.
constexpr int kMaxChunksInAList = 1024;

bool Is(const std::array<char, 4>& id, std::string_view name) {
  return std::memcmp(id.data(), name.data(), id.size()) == 0;
}

class RiffFile {
 public:
  explicit RiffFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
  ~RiffFile() {
    if (file_) std::fclose(file_);
  }
  RiffFile(const RiffFile&) = delete;
  RiffFile& operator=(const RiffFile&) = delete;

  // The object's bytes at the offset; false where the file ends first.
  template <typename T>
  bool Read(long at, T& to) {
    return file_ && std::fseek(file_, at, SEEK_SET) == 0 &&
           std::fread(&to, sizeof to, 1, file_) == 1;
  }

  // Calls each(id, data offset, data size) for the chunks between begin and end, a list's type
  // taken as its chunk's id.
  template <typename Each>
  void Chunks(long begin, long end, Each each) {
    long at = begin;
    for (int n = 0; n < kMaxChunksInAList && at + 8 <= end; ++n) {
      ChunkHeader chunk;
      if (!Read(at, chunk)) return;
      long data = at + 8;
      long next = data + static_cast<long>(chunk.size) + (chunk.size & 1);
      long dataEnd = std::min(end, data + static_cast<long>(chunk.size));
      std::array<char, 4> id = chunk.id;
      if (Is(id, "LIST")) {
        if (!Read(data, id)) return;
        data += 4;
      }
      each(id, data, dataEnd);
      at = next;
    }
  }

 private:
  std::FILE* file_;
};

}  // namespace

bool LooksLikeAvi(const std::string& path) {
  struct {
    ChunkHeader riff;
    std::array<char, 4> form;
  } head;
  RiffFile file(path);
  return file.Read(0, head) && Is(head.riff.id, "RIFF") && Is(head.form, "AVI ");
}

std::vector<ClaimedFrameSize> ClaimedFrameSizes(const std::string& path) {
  std::vector<ClaimedFrameSize> sizes;
  RiffFile file(path);
  ChunkHeader riff;
  if (!file.Read(0, riff)) return sizes;
  long end = 8 + static_cast<long>(riff.size);
  file.Chunks(12, end, [&](const std::array<char, 4>& id, long data, long dataEnd) {
    if (!Is(id, "hdrl")) return;
    file.Chunks(data, dataEnd, [&](const std::array<char, 4>& id, long data, long dataEnd) {
      MainHeader main;
      if (Is(id, "avih") && dataEnd - data >= static_cast<long>(sizeof main) &&
          file.Read(data, main)) {
        sizes.push_back({main.width, main.height});
      }
      if (!Is(id, "strl")) return;
      bool video = false;
      file.Chunks(data, dataEnd, [&](const std::array<char, 4>& id, long data, long dataEnd) {
        StreamHeader stream;
        PictureFormat picture;
        if (Is(id, "strh")) {
          // Old files end the header before its rectangle.
          video = dataEnd - data >= 4 && file.Read(data, stream.type) && Is(stream.type, "vids");
          if (video && dataEnd - data >= static_cast<long>(sizeof stream) &&
              file.Read(data, stream)) {
            sizes.push_back(
                {std::max(0, stream.right - stream.left), std::max(0, stream.bottom - stream.top)});
          }
        } else if (video && Is(id, "strf") && dataEnd - data >= static_cast<long>(sizeof picture) &&
                   file.Read(data, picture)) {
          sizes.push_back({picture.width, std::abs(std::int64_t{picture.height})});
        }
      });
    });
  });
  return sizes;
}

}  // namespace platform::mci
