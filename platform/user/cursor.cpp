// Cursors and icons: the standard arrow and the images a program carries as resources.
#include <map>
#include <memory>
#include <string>

#include "platform/gdi/internal/canvas.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/resources.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace win {

namespace {

// Turns picture text, either this built-in arrow or a program's resource, into images behind
// cursor and icon handles. LoadImage does this for both kinds and remembers each handle by kind
// and name. SetCursor and ShowCursor only change the shared user state, which CurrentCursorImage
// reads to tell what to show at the pointer. DrawIcon copies an image straight into the surface of
// a device context.
constexpr char kArrow[] = R"(12 19 0 0
X 000000
O FFFFFF
-
X...........
XX..........
XOX.........
XOOX........
XOOOX.......
XOOOOX......
XOOOOOX.....
XOOOOOOX....
XOOOOOOOX...
XOOOOOOOOX..
XOOOOOXXXXX.
XOOXOOX.....
XOX.XOOX....
XX..XOOX....
X....XOOX...
.....XOOX...
......XOOX..
......XOOX..
.......XX...
)";

// Stands behind cursor and icon handles alike, so one lookup type serves SetCursor, DrawIcon and
// CurrentCursorImage.
struct ImageObject : HandleObject {
  platform::ArtImage image;
};

// Images are shared: loading the same one again gives the same handle.
template <HandleKind K>
Handle<K> LoadImage(platform::ResourceType type, const char* name) {
  std::string key;
  std::string_view text;
  if (IS_INTRESOURCE(name)) {
    // Every standard cursor and icon is drawn as the arrow here.
    key = "#standard";
    text = kArrow;
  } else {
    key = name;
    // The key is lower-cased so that names differing only in case share one handle.
    for (char& c : key)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto found = platform::FindResource(type, name);
    if (!found) return Handle<K>{};
    text = *found;
  }
  // A first request creates an entry of 0. It stays 0 if parsing fails, so the next call tries
  // again. The kind is part of the key, which keeps a cursor and an icon of the same name apart.
  std::uint32_t& loaded = internal::UserRecord().images[{K, key}];
  if (loaded != 0) return Handle<K>{loaded};
  auto image = platform::ParseArtImage(text);
  if (!image) return Handle<K>{};
  auto object = std::make_unique<ImageObject>();
  object->image = std::move(*image);
  Handle<K> h = HandleTable::Get().Add<K>(std::move(object));
  HandleTable::Get().MarkPermanent(h.raw);
  loaded = h.raw;
  return h;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE, const char* name) {
  return LoadImage<HandleKind::Cursor>(platform::ResourceType::Cursor, name);
}

HICON LoadIcon(HINSTANCE, const char* name) {
  return LoadImage<HandleKind::Icon>(platform::ResourceType::Icon, name);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR& shape = internal::State().cursorShape;
  HCURSOR old = shape;
  // A null cursor is accepted and leaves no image to show; a handle that names no image changes
  // nothing. The previous cursor is returned in either case.
  if (!cursor || HandleTable::Get().Find<ImageObject>(cursor)) shape = cursor;
  return old;
}

// A running count and not a switch: the cursor shows while it is 0 or more, so two hides need two
// shows.
int ShowCursor(BOOL show) {
  return internal::State().cursorShown += show ? 1 : -1;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  auto* object = HandleTable::Get().Find<ImageObject>(icon);
  internal::Canvas c;
  if (!object || !internal::CanvasOf(hdc, &c)) return FALSE;
  const platform::ArtImage& image = object->image;
  RECT area{x + c.origin.x, y + c.origin.y, x + c.origin.x + image.pixels.width,
            y + c.origin.y + image.pixels.height};
  // Clipping first keeps both loops inside the surface and the image; an empty intersection draws
  // nothing.
  RECT drawn = Intersection(area, c.clip);
  for (LONG sy = drawn.top; sy < drawn.bottom; ++sy) {
    for (LONG sx = drawn.left; sx < drawn.right; ++sx) {
      int ix = sx - area.left, iy = sy - area.top;
      if (image.opaque[static_cast<std::size_t>(iy) * image.pixels.width + ix]) {
        c.surface->Row(sy)[sx] = internal::ForScreen(image.pixels.Row(iy)[ix]);
      }
    }
  }
  c.surface->MarkDirty(drawn);
  return TRUE;
}

}  // namespace win

namespace platform {

const CursorImage* CurrentCursorImage() {
  const win::internal::UserState& state = win::internal::State();
  if (state.cursorShown < 0) return nullptr;
  auto* object = win::HandleTable::Get().Find<win::ImageObject>(state.cursorShape);
  if (!object) return nullptr;
  return &object->image;
}

}  // namespace platform
