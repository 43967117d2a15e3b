#include "platform/backend/sdl/internal/shm_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/backend/sdl/internal/host_display.h"
#include "platform/backend/sdl/internal/x_failures.h"

namespace platform::sdl {

// The image lives on a connection of its own, so that the server's reports that it has read the
// image come to us and not to SDL, which would drop them.
struct ShmImage::Parts {
  ~Parts();

  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  int completion = 0;  // the event type of the server's report that it has read the image
  bool beingRead = false;
  // The server refused a request of this connection (the window went before the image), or the
  // connection broke: nothing more is shown through it, and nothing is waited for.
  bool failed = false;
  // The connection broke: nothing more is asked of the server, not even to let go.
  bool broken = false;
};

ShmImage::Parts::~Parts() {
  if (!broken) {
    if (attached) XShmDetach(display, &segment);
    if (gc) XFreeGC(display, gc);
  }
  if (image) XDestroyImage(image);  // frees the structure; data is the shared segment
  if (segment.shmaddr) shmdt(segment.shmaddr);
  if (display) {
    // Refusals of the requests still on their way come while the connection is watched.
    if (!broken) XSync(display, False);
    UnwatchConnection(display);
    XCloseDisplay(display);
  }
}

std::shared_ptr<ShmImage> ShmImage::Create(SDL_Window* window, int width, int height) {
  auto host = HostWindowOf(window);
  if (!host) return nullptr;
  return Create(DisplayString(host->display), host->id, width, height);
}

std::shared_ptr<ShmImage> ShmImage::Create(const std::string& displayName, std::uint32_t window,
                                           int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto p = std::make_unique<Parts>();
  p->display = XOpenDisplay(displayName.c_str());
  if (!p->display) return nullptr;
  // A refused request (the window went before the image) or a broken connection ends the image.
  Parts* parts = p.get();
  auto fail = [parts] {
    parts->failed = true;
    parts->beingRead = false;
  };
  auto broke = [parts, fail] {
    parts->broken = true;
    fail();
  };
  WatchConnection(p->display, {fail, broke});
  if (!XShmQueryExtension(p->display)) return nullptr;
  p->window = window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(p->display, p->window, &attributes)) return nullptr;
  p->image = XShmCreateImage(p->display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &p->segment, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
  if (!p->image) return nullptr;
  const XImage& image = *p->image;
  const bool native = image.byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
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
  p->attached = XShmAttach(p->display, &p->segment) && (XSync(p->display, False), !p->failed);
  // The segment goes once both sides have let go of it.
  shmctl(p->segment.shmid, IPC_RMID, nullptr);
  if (!p->attached) return nullptr;
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  p->completion = XShmGetEventBase(p->display) + ShmCompletion;
  return std::shared_ptr<ShmImage>(new ShmImage(std::move(p)));
}

ShmImage::ShmImage(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ShmImage::~ShmImage() {
  // The server may still be reading what the segment holds.
  AwaitWritable();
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

void ShmImage::AwaitWritable() {
  Parts& p = *parts_;
  XEvent event;
  // Only the server's reports come on this connection; an error or a break ends the wait too.
  while (p.beingRead) {
    if (XCheckTypedEvent(p.display, p.completion, &event)) {
      p.beingRead = false;
    } else if (p.beingRead) {
      pollfd connection{ConnectionNumber(p.display), POLLIN, 0};
      poll(&connection, 1, -1);
    }
  }
}

void ShmImage::Show(int x, int y, int toX, int toY, int width, int height) {
  Parts& p = *parts_;
  if (p.failed || width <= 0 || height <= 0) return;
  XShmPutImage(p.display, p.window, p.gc, p.image, x, y, toX, toY, static_cast<unsigned>(width),
               static_cast<unsigned>(height), True);
  XFlush(p.display);
  p.beingRead = !p.failed;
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
  if (p.failed) return;
  XSetForeground(p.display, p.gc, 0);
  XFillRectangle(p.display, p.window, p.gc, 0, 0, 0xFFFF, 0xFFFF);
}

}  // namespace platform::sdl
