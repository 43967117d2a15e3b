// Owners of SDL objects: each frees its object with SDL's own function when it goes; movable,
// not copyable, empty when moved from.
#pragma once

#include <SDL.h>

#include <memory>

namespace platform::sdl {

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* object) const { Free(object); }
};

template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Window = Owned<SDL_Window, SDL_DestroyWindow>;
using Cursor = Owned<SDL_Cursor, SDL_FreeCursor>;
using PixelSurface = Owned<SDL_Surface, SDL_FreeSurface>;

// SDL itself, from a successful SDL_Init to the owner's end.
class Library {
 public:
  Library() = default;
  // Takes over SDL once SDL_Init succeeded.
  static Library Adopt() {
    Library l;
    l.held_ = true;
    return l;
  }
  Library(Library&& other) noexcept : held_(other.held_) { other.held_ = false; }
  Library& operator=(Library&& other) noexcept {
    if (this != &other) {
      Release();
      held_ = other.held_;
      other.held_ = false;
    }
    return *this;
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { Release(); }

  bool held() const { return held_; }

 private:
  void Release() {
    if (held_) SDL_Quit();
    held_ = false;
  }
  bool held_ = false;
};

}  // namespace platform::sdl
