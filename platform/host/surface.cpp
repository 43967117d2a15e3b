#include "platform/host/surface.h"

#include <cstring>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace win {

namespace {

// The surfaces that hold put-off copies. The list is never destroyed: surfaces that the handle
// table still holds as the process ends go after every function's static, and leave it then.
std::vector<Surface*>& Waiting() {
  static auto* waiting = new std::vector<Surface*>;
  return *waiting;
}

// A surface holds at most this many put-off copies; more are made at once.
constexpr std::size_t kMostPutOff = 16;

// The parts of the area that the copies' areas leave uncovered.
std::vector<RECT> Uncovered(const RECT& area, const PutOffCopy* from, const PutOffCopy* to) {
  std::vector<RECT> left{area};
  for (const PutOffCopy* c = from; c != to && !left.empty(); ++c) {
    std::vector<RECT> next;
    for (const RECT& r : left) {
      for (const RECT& p : Difference(r, c->area))
        next.push_back(p);
    }
    left = std::move(next);
  }
  return left;
}

}  // namespace

Surface::Surface(const Surface& other) : width(other.width), height(other.height) {
  const_cast<Surface&>(other).Settle();
  pixels.assign(other.Row(0), other.Row(0) + static_cast<std::size_t>(width) * height);
  dirty = other.dirty;
}

Surface::Surface(Surface&& other) noexcept {
  *this = std::move(other);
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  // Put-off copies name the surfaces they read: those are not moved while they wait.
  if (lent > 0 || other.lent > 0) SettleAll();
  Settle();
  other.Settle();
  width = other.width;
  height = other.height;
  pixels = std::move(other.pixels);
  dirty = other.dirty;
  store = std::move(other.store);
  return *this;
}

Surface::~Surface() {
  // Nobody looks at these pixels any more.
  for (PutOffCopy& c : putOff)
    --c.source->lent;
  if (!putOff.empty()) std::erase(Waiting(), this);
}

void Surface::PutOff(PutOffCopy copy) {
  if (putOff.empty()) Waiting().push_back(this);
  ++copy.source->lent;
  MarkDirty(copy.area);
  putOff.push_back(std::move(copy));
  for (std::size_t i = 0; i + 1 < putOff.size();) {
    if (Uncovered(putOff[i].area, putOff.data() + i + 1, putOff.data() + putOff.size()).empty()) {
      --putOff[i].source->lent;
      putOff.erase(putOff.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (putOff.size() > kMostPutOff) Settle();
}

void Surface::Settle() {
  if (putOff.empty()) return;
  MakeFirst(putOff.size());
}

void Surface::SettleButLast() {
  if (putOff.size() > 1) MakeFirst(putOff.size() - 1);
}

void Surface::MakeFirst(std::size_t count) {
  std::vector<PutOffCopy> copies = std::move(putOff);
  putOff.assign(std::make_move_iterator(copies.begin() + static_cast<std::ptrdiff_t>(count)),
                std::make_move_iterator(copies.end()));
  if (putOff.empty()) std::erase(Waiting(), this);
  AwaitWritable();
  const PutOffCopy* end = copies.data() + copies.size();
  for (std::size_t i = 0; i < count; ++i) {
    PutOffCopy& c = copies[i];
    // The sources are bitmaps, never this surface: a later copy writes over the part of an
    // earlier one that it covers, which is left out (a picture moved by a few pixels leaves a
    // strip of its old copy to make).
    for (const RECT& part : Uncovered(c.area, &c + 1, end)) {
      const auto width = static_cast<std::size_t>(part.right - part.left);
      for (LONG y = part.top; y < part.bottom; ++y) {
        std::memcpy(Row(y) + part.left, c.source->Row(y + c.shiftY) + part.left + c.shiftX,
                    width * sizeof(std::uint32_t));
      }
    }
    --c.source->lent;
  }
}

void Surface::SettleAll() {
  while (!Waiting().empty())
    Waiting().back()->Settle();
}

namespace {

// Each of the pixels twice, side by side: the scale of most dense screens, four pixels at a time
// where the processor has SSE2.
void Doubled(const std::uint32_t* in, std::size_t width, std::uint32_t* out) {
  std::size_t x = 0;
#ifdef __SSE2__
  for (; x + 4 <= width; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(four, four));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(four, four));
  }
#endif
  for (; x < width; ++x)
    out[2 * x] = out[2 * x + 1] = in[x];
}

}  // namespace

std::vector<RECT> Difference(const RECT& a, const RECT& b) {
  const RECT common = Intersection(a, b);
  if (IsEmpty(common)) return IsEmpty(a) ? std::vector<RECT>{} : std::vector<RECT>{a};
  // What lies above, below, left and right of the common part.
  const RECT parts[] = {{a.left, a.top, a.right, common.top},
                        {a.left, common.bottom, a.right, a.bottom},
                        {a.left, common.top, common.left, common.bottom},
                        {common.right, common.top, a.right, common.bottom}};
  std::vector<RECT> left;
  for (const RECT& p : parts) {
    if (!IsEmpty(p)) left.push_back(p);
  }
  return left;
}

void MagnifyInto(const Surface& from, const RECT& part, int n, std::uint32_t* to,
                 std::size_t pitch) {
  const auto width = static_cast<std::size_t>(part.right - part.left);
  for (LONG y = part.top; y < part.bottom; ++y) {
    const std::uint32_t* in = from.Row(y) + part.left;
    std::uint32_t* first = to + static_cast<std::size_t>(y - part.top) * n * pitch;
    if (n == 2) {
      Doubled(in, width, first);
    } else {
      for (std::size_t x = 0; x < width; ++x)
        std::fill_n(first + x * n, n, in[x]);
    }
    // The other rows of the pixels' blocks are the same as the first.
    for (int copy = 1; copy < n; ++copy) {
      std::memcpy(first + copy * pitch, first, width * n * sizeof(std::uint32_t));
    }
  }
}

Surface Magnified(const Surface& from, int n) {
  if (n == 1) return from;
  Surface out(from.width * n, from.height * n);
  MagnifyInto(from, from.Bounds(), n, out.Row(0), static_cast<std::size_t>(out.width));
  return out;
}

}  // namespace win
