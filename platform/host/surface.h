// The platform's pixel plane: a rectangle of 0x00RRGGBB pixels, rows top-down. GDI draws on
// surfaces (window surfaces, bitmaps, the screen) and the host shows them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/basic_types.h"

namespace win {

// Memory that holds a surface's pixels where another party reads them on its own time, such as
// a display server that shows them.
class PixelStore {
 public:
  virtual ~PixelStore() = default;
  // Room for the surface's pixels: rows of its width, top-down.
  virtual std::uint32_t* Pixels() = 0;
  // Returns once nobody reads the pixels any more, so that they may change.
  virtual void AwaitWritable() = 0;
};

struct Surface;

// A copy of pixels from another surface into a window's surface, put off until the window's
// pixels are next looked at or changed in any other way: a copy that later copies cover whole
// before anyone looks is never made. The source is left as it is meanwhile (a change to it makes
// the copies that read it first).
struct PutOffCopy {
  RECT area;  // in the window surface's coordinates
  std::shared_ptr<Surface> source;
  LONG shiftX, shiftY;  // source pixel = window pixel + shift
};

struct Surface {
  Surface() = default;
  Surface(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  // A copy holds its pixels itself, wherever the original keeps them, with every put-off copy
  // made.
  Surface(const Surface& other);
  Surface& operator=(const Surface& other) {
    if (this != &other) *this = Surface(other);
    return *this;
  }
  // A surface is moved with its put-off copies made.
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface();

  std::uint32_t* Row(int y) { return Base() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const {
    return const_cast<Surface*>(this)->Base() + static_cast<std::size_t>(y) * width;
  }
  // Hands the pixels to the store, which holds them from now on.
  void MoveInto(std::shared_ptr<PixelStore> to) {
    std::copy_n(Row(0), static_cast<std::size_t>(width) * height, to->Pixels());
    std::vector<std::uint32_t>().swap(pixels);
    store = std::move(to);
  }
  // To be called before the pixels change.
  void AwaitWritable() {
    if (store) store->AwaitWritable();
  }
  // Records a copy into the area, to be made by Settle; drops earlier put-off copies that this
  // one and those after it cover whole.
  void PutOff(PutOffCopy copy);
  // Makes the put-off copies, in order: before the pixels are looked at or changed otherwise.
  void Settle();
  // Makes every put-off copy but the last, which goes on waiting: a host may show that one
  // straight from its source.
  void SettleButLast();
  // Makes the put-off copies of every surface; before a surface that they read changes.
  static void SettleAll();
  RECT Bounds() const { return {0, 0, width, height}; }
  // Records that the area changed, for backends that upload only what changed.
  void MarkDirty(const RECT& area) {
    RECT a{area.left < 0 ? 0 : area.left, area.top < 0 ? 0 : area.top,
           area.right > width ? width : area.right, area.bottom > height ? height : area.bottom};
    if (a.right <= a.left || a.bottom <= a.top) return;
    if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) {
      dirty = a;
      return;
    }
    if (a.left < dirty.left) dirty.left = a.left;
    if (a.top < dirty.top) dirty.top = a.top;
    if (a.right > dirty.right) dirty.right = a.right;
    if (a.bottom > dirty.bottom) dirty.bottom = a.bottom;
  }

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // empty once the pixels are in a store
  RECT dirty;                         // changed since a backend last took it
  std::shared_ptr<PixelStore> store;
  std::vector<PutOffCopy> putOff;
  int lent = 0;  // put-off copies, of any surface, that read this one

 private:
  std::uint32_t* Base() { return store ? store->Pixels() : pixels.data(); }
  // Makes the first count put-off copies, leaving out what the later ones cover.
  void MakeFirst(std::size_t count);
};

inline bool IsEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// Copies the part of the surface magnified n times, each pixel as n x n: the part's top left pixel
// goes to the block at to, in rows of pitch pixels.
void MagnifyInto(const Surface& from, const RECT& part, int n, std::uint32_t* to,
                 std::size_t pitch);
// The whole surface magnified n times.
Surface Magnified(const Surface& from, int n);

// The common part of two rectangles; empty rectangles come back as {0, 0, 0, 0}.
inline RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  return IsEmpty(r) ? RECT{} : r;
}
// The parts of a that b leaves out, at most four rectangles, none empty.
std::vector<RECT> Difference(const RECT& a, const RECT& b);

}  // namespace win
