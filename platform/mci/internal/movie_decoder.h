// The decoding of one AVI file for the movie device: its video frames one after another with
// their times, converted to screen pixels on demand, and its sound as 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mci/mci.h"

namespace platform::mci {

class VideoDecoder {
 public:
  // Opens the video stream of an AVI file; the error is an MCIERR_ code.
  static std::expected<std::unique_ptr<VideoDecoder>, win::MCIERROR> Open(const std::string& path);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const;
  int height() const;

  // When the next frame is due, in milliseconds from the start of the movie; nothing once the
  // movie has no further frame that can be read (a decoder that holds frames back is drained
  // first; damaged data ends the movie where it begins).
  std::optional<std::uint32_t> NextFrameMs();
  // The next frame becomes the current one.
  void TakeNextFrame();
  bool HaveCurrentFrame() const;
  // Where the movie ends when no frame follows the current one: the current frame's end.
  std::uint32_t CurrentEndMs() const;
  // The current frame as 0x00RRGGBB pixels, scaled to width x height; stride in pixels.
  void Render(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);
  // Back before the first frame, keeping the palette the movie started with.
  std::expected<void, win::MCIERROR> Rewind();

  struct State;
  explicit VideoDecoder(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

class SoundDecoder {
 public:
  // The sound of an AVI file, or nothing when it has none that can be decoded.
  static std::unique_ptr<SoundDecoder> Open(const std::string& path);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  int sampleRate() const;
  int channels() const;
  // Appends at least `frames` sample frames (16-bit, interleaved) when the sound has them;
  // false once it has no more.
  bool Decode(std::vector<std::int16_t>& samples, std::size_t frames);
  // Back to the start of the sound.
  bool Rewind();

  struct State;
  explicit SoundDecoder(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform::mci
