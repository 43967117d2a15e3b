#include "platform/backend/sdl/shm_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::sdl {

namespace {

// Set while a request that may fail is tried; X reports errors through a process-wide handler.
bool requestFailed = false;
int NoteFailure(Display*, XErrorEvent*) {
  requestFailed = true;
  return 0;
}

}  // namespace

// The image lives on a connection of its own, so that the server's reports that it has read the
// image come to us and not to SDL, which would drop them.
struct ShmImage::Parts {
  ~Parts() {
    if (attached) XShmDetach(display, &segment);
    if (image) XDestroyImage(image);  // frees the structure; data is the shared segment
    if (segment.shmaddr) shmdt(segment.shmaddr);
    if (gc) XFreeGC(display, gc);
    if (display) XCloseDisplay(display);
  }

  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  int completion = 0;  // the event type of the server's report that it has read the image
  bool beingRead = false;
};

std::unique_ptr<ShmImage> ShmImage::Create(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto p = std::make_unique<Parts>();
  p->display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!p->display || !XShmQueryExtension(p->display)) return nullptr;
  p->window = info.info.x11.window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(p->display, p->window, &attributes)) return nullptr;
  p->image = XShmCreateImage(p->display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &p->segment, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
  if (!p->image) return nullptr;
  const XImage& image = *p->image;
  const bool native = image.byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
  if (image.bits_per_pixel != 32 || !native || image.red_mask != 0xFF0000 ||
      image.green_mask != 0xFF00 || image.blue_mask != 0xFF) {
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
  requestFailed = false;
  XErrorHandler previous = XSetErrorHandler(NoteFailure);
  p->attached = XShmAttach(p->display, &p->segment) && (XSync(p->display, False), !requestFailed);
  XSetErrorHandler(previous);
  // The segment goes once both sides have let go of it.
  shmctl(p->segment.shmid, IPC_RMID, nullptr);
  if (!p->attached) return nullptr;
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  p->completion = XShmGetEventBase(p->display) + ShmCompletion;
  return std::unique_ptr<ShmImage>(new ShmImage(std::move(p)));
}

ShmImage::ShmImage(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ShmImage::~ShmImage() {
  // The server may still be reading what the segment holds.
  AwaitRead();
}

int ShmImage::width() const {
  return parts_->image->width;
}

int ShmImage::height() const {
  return parts_->image->height;
}

void ShmImage::AwaitRead() {
  XEvent event;
  while (parts_->beingRead) {
    XNextEvent(parts_->display, &event);
    if (event.type == parts_->completion) parts_->beingRead = false;
  }
}

int ShmImage::pitch() const {
  return parts_->image->bytes_per_line / 4;
}

std::uint32_t* ShmImage::Pixels() {
  AwaitRead();
  return reinterpret_cast<std::uint32_t*>(parts_->image->data);
}

void ShmImage::Show(int x, int y, int width, int height) {
  Parts& p = *parts_;
  XShmPutImage(p.display, p.window, p.gc, p.image, x, y, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height), True);
  XFlush(p.display);
  p.beingRead = true;
}

}  // namespace platform::sdl
