#include "platform/backend/sdl/internal/sdl_objects.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

namespace sdl = platform::sdl;

template <typename T>
constexpr bool kOwnsAlone =
    std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_assignable_v<T> &&
    !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>;

static_assert(kOwnsAlone<sdl::Window>);
static_assert(kOwnsAlone<sdl::Cursor>);
static_assert(kOwnsAlone<sdl::PixelSurface>);
static_assert(kOwnsAlone<sdl::Library>);

TEST(SdlObjects, TheLibraryHasOneOwnerAtATime) {
  sdl::Library none;
  EXPECT_FALSE(none.held());
  // SDL_Quit, which the owner calls at its end, does nothing before SDL_Init.
  sdl::Library first = sdl::Library::Adopt();
  EXPECT_TRUE(first.held());
  sdl::Library second = std::move(first);
  EXPECT_FALSE(first.held());  // NOLINT: moved from on purpose
  EXPECT_TRUE(second.held());
  none = std::move(second);
  EXPECT_TRUE(none.held());
  EXPECT_FALSE(second.held());  // NOLINT: moved from on purpose
}

}  // namespace
