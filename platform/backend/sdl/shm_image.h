// A host window's pixels in memory shared with the X server: the changed part of a window goes
// into the shared image and the server copies it from there, with no round trip to wait for.
// The image is written again only after the server has told that it finished reading it, so the
// server never reads an image that is being written.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace platform::sdl {

class ShmImage {
 public:
  // An image of the window's size; nothing when the window is not on an X server on this machine
  // that shares memory with its clients, or when its pixels are not 32-bit 0x00RRGGBB.
  static std::unique_ptr<ShmImage> Create(SDL_Window* window, int width, int height);
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;
  ~ShmImage();

  int width() const;
  int height() const;
  // Pixels from one row to the next.
  int pitch() const;
  // The image's pixels, to be written: first waits until the server has read what it was last
  // asked to show.
  std::uint32_t* Pixels();
  // Has the server draw that part of the image at the same place in the window.
  void Show(int x, int y, int width, int height);

 private:
  struct Parts;
  explicit ShmImage(std::unique_ptr<Parts> parts);
  void AwaitRead();
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform::sdl
