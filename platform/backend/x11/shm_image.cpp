#include "platform/backend/x11/internal/shm_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <vector>

#include "platform/backend/x11/internal/x_failures.h"

namespace platform::x11 {

struct ShmImage::Parts {
  ~Parts();

  Display* display = nullptr;
  // The image may outlive the connection (the window system's surface keeps its pixels): once
  // the connection is closed or broken, nothing more is asked of the server.
  std::shared_ptr<const bool> usable;
  bool Usable() const { return *usable; }
  ::Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  int completion = 0;  // the event type of the server's report that it has read the image
  // Presentations the server has not yet reported read.
  int beingRead = 0;
  // The connection's refusals when the image was last shown: one more since then may be of
  // that request (the window went), whose report then never comes.
  unsigned long refusalsAtShow = 0;
};

ShmImage::Parts::~Parts() {
  if (Usable()) {
    if (attached) XShmDetach(display, &segment);
    if (gc) XFreeGC(display, gc);
    // The server lets go of the segment before it is taken from us.
    if (attached) XSync(display, False);
  }
  if (image) XDestroyImage(image);  // frees the structure; data is the shared segment
  if (segment.shmaddr) shmdt(segment.shmaddr);
}

std::shared_ptr<ShmImage> ShmImage::Create(Display* display, std::uint32_t window, int width,
                                           int height) {
  if (width <= 0 || height <= 0 || BrokenConnection(display)) return nullptr;
  if (!XShmQueryExtension(display)) return nullptr;
  auto p = std::make_unique<Parts>();
  p->display = display;
  p->usable = UsableFlag(display);
  p->window = window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, p->window, &attributes)) return nullptr;
  p->image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &p->segment, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
  if (!p->image) return nullptr;
  const XImage& image = *p->image;
  const bool native =
      image.byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  // The surface's rows follow one another without a gap.
  if (image.bits_per_pixel != 32 || !native || image.red_mask != 0xFF0000 ||
      image.green_mask != 0xFF00 || image.blue_mask != 0xFF || image.bytes_per_line != 4 * width) {
    return nullptr;
  }
  const auto bytes = static_cast<std::size_t>(image.bytes_per_line) * image.height;
  p->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (p->segment.shmid < 0) return nullptr;
  void* address = shmat(p->segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(p->segment.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  p->segment.shmaddr = p->image->data = static_cast<char*>(address);
  p->segment.readOnly = True;
  // A server on another machine cannot attach the segment: it says so with an error.
  const unsigned long refusals = RefusalsOf(display);
  p->attached = XShmAttach(display, &p->segment) && (XSync(display, False), true) &&
                RefusalsOf(display) == refusals && !BrokenConnection(display);
  // The segment goes once both sides have let go of it.
  shmctl(p->segment.shmid, IPC_RMID, nullptr);
  if (!p->attached) return nullptr;
  p->gc = XCreateGC(display, p->window, 0, nullptr);
  p->completion = XShmGetEventBase(display) + ShmCompletion;
  return std::shared_ptr<ShmImage>(new ShmImage(std::move(p)));
}

bool Serves(const std::shared_ptr<ShmImage>& image, const win::Surface& surface, int n) {
  if (!image) return false;
  if (n == 1) return surface.store == image;
  return image->width() == surface.width * n && image->height() == surface.height * n;
}

namespace {

// The images that exist: a report of the server's goes to its image wherever it is read, also
// when the window it was shown in is gone. The list is never destroyed, as images may go after
// every function's static.
std::vector<ShmImage*>& Existing() {
  static auto* existing = new std::vector<ShmImage*>;
  return *existing;
}

}  // namespace

ShmImage::ShmImage(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {
  Existing().push_back(this);
}

ShmImage::~ShmImage() {
  std::erase(Existing(), this);
  // The server may still be reading what the segment holds.
  AwaitWritable();
}

bool ShmImage::TakeAnyReport(const XEvent& event) {
  for (ShmImage* image : Existing()) {
    if (image->TakeReport(event)) return true;
  }
  return false;
}

int ShmImage::width() const {
  return parts_->image->width;
}

int ShmImage::height() const {
  return parts_->image->height;
}

std::uint32_t* ShmImage::Pixels() {
  return reinterpret_cast<std::uint32_t*>(parts_->image->data);
}

bool ShmImage::TakeReport(const XEvent& event) {
  Parts& p = *parts_;
  if (event.type != p.completion) return false;
  const auto& report = reinterpret_cast<const XShmCompletionEvent&>(event);
  if (report.shmseg != p.segment.shmseg) return false;
  if (p.beingRead > 0) --p.beingRead;
  return true;
}

void ShmImage::AwaitWritable() {
  Parts& p = *parts_;
  // The report is taken from among the connection's other events, which stay for their reader;
  // a refusal since the image was shown, or a break, ends the wait too.
  auto isReport = [](Display*, XEvent* event, XPointer self) -> Bool {
    return reinterpret_cast<ShmImage*>(self)->TakeReport(*event);
  };
  XEvent event;
  while (p.beingRead > 0 && p.Usable()) {
    if (XCheckIfEvent(p.display, &event, isReport, reinterpret_cast<XPointer>(this))) break;
    // The look at the connection may have read the refusal.
    if (!p.Usable() || RefusalsOf(p.display) != p.refusalsAtShow) break;
    pollfd connection{ConnectionNumber(p.display), POLLIN, 0};
    poll(&connection, 1, -1);
  }
  p.beingRead = 0;
}

void ShmImage::Show(int x, int y, int toX, int toY, int width, int height, Report report) {
  ShowIn(parts_->window, parts_->gc, x, y, toX, toY, width, height, report);
}

void ShmImage::ShowIn(unsigned long window, void* gc, int x, int y, int toX, int toY, int width,
                      int height, Report report) {
  Parts& p = *parts_;
  if (!p.Usable() || width <= 0 || height <= 0) return;
  p.refusalsAtShow = RefusalsOf(p.display);
  const bool reported = report == Report::Yes;
  XShmPutImage(p.display, window, static_cast<GC>(gc), p.image, x, y, toX, toY,
               static_cast<unsigned>(width), static_cast<unsigned>(height),
               reported ? True : False);
  if (reported) ++p.beingRead;
}

bool ShmImage::On(Display* display) const {
  return parts_->display == display;
}

void ShmImage::ShowMagnified(const win::Surface& surface, const win::RECT& part, int n, int toX,
                             int toY) {
  if (win::IsEmpty(part)) return;
  AwaitWritable();
  const auto pitch = static_cast<std::size_t>(width());
  win::MagnifyInto(surface, part, n,
                   Pixels() + static_cast<std::size_t>(part.top) * n * pitch +
                       static_cast<std::size_t>(part.left) * n,
                   pitch);
  Show(part.left * n, part.top * n, toX, toY, (part.right - part.left) * n,
       (part.bottom - part.top) * n);
}

void ShmImage::Clear() {
  Parts& p = *parts_;
  if (!p.Usable()) return;
  XSetForeground(p.display, p.gc, 0);
  XFillRectangle(p.display, p.window, p.gc, 0, 0, 0xFFFF, 0xFFFF);
}

}  // namespace platform::x11
