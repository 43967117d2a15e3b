// How long a program takes from its exec to the first change of the screen, watched from outside
// it: takes the root window's pixels, starts the program, and reads them again and again through
// shared memory until one differs. With --window, it first makes a window that covers the
// screen, and every "%w" in the program's arguments becomes that window's id. Prints the time in
// milliseconds and stops the program.
// usage: first_change [--window] PROGRAM [ARGUMENT...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The root window's pixels through one shared segment.
struct Grab {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
};

bool MakeGrab(Display* display, Grab& grab) {
  int screen = DefaultScreen(display);
  grab.image = XShmCreateImage(display, DefaultVisual(display, screen),
                               DefaultDepth(display, screen), ZPixmap, nullptr, &grab.segment,
                               DisplayWidth(display, screen), DisplayHeight(display, screen));
  if (!grab.image) return false;
  grab.segment.shmid =
      shmget(IPC_PRIVATE, grab.image->bytes_per_line * grab.image->height, IPC_CREAT | 0600);
  if (grab.segment.shmid < 0) return false;
  grab.segment.shmaddr = grab.image->data =
      static_cast<char*>(shmat(grab.segment.shmid, nullptr, 0));
  shmctl(grab.segment.shmid, IPC_RMID, nullptr);
  grab.segment.readOnly = False;
  return XShmAttach(display, &grab.segment) != 0;
}

std::size_t Bytes(const Grab& grab) {
  return static_cast<std::size_t>(grab.image->bytes_per_line) * grab.image->height;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool makeWindow = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  if (makeWindow) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: first_change [--window] PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_change: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  std::string windowId;
  if (makeWindow) {
    int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    Window window = XCreateWindow(display, root, 0, 0, DisplayWidth(display, screen),
                                  DisplayHeight(display, screen), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    windowId = std::to_string(window);
  }
  Grab grab;
  if (!MakeGrab(display, grab)) {
    std::fprintf(stderr, "first_change: cannot share the screen's pixels\n");
    return 1;
  }
  XShmGetImage(display, root, grab.image, 0, 0, AllPlanes);
  std::vector<char> before(grab.image->data, grab.image->data + Bytes(grab));

  std::vector<std::string> words(argv + first, argv + argc);
  for (std::string& word : words) {
    for (std::size_t at = word.find("%w"); at != std::string::npos; at = word.find("%w", at)) {
      word.replace(at, 2, windowId);
      at += windowId.size();
    }
  }
  std::vector<char*> args;
  for (std::string& word : words)
    args.push_back(word.data());
  args.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int result = 1;
  for (;;) {
    XShmGetImage(display, root, grab.image, 0, 0, AllPlanes);
    if (std::memcmp(before.data(), grab.image->data, before.size()) != 0) {
      auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
      std::printf("%.1f\n", ms.count());
      result = 0;
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "first_change: the program ended before the screen changed\n");
      child = 0;
      break;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
      std::fprintf(stderr, "first_change: the screen did not change within 10 s\n");
      break;
    }
  }
  if (child > 0) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  XCloseDisplay(display);
  return result;
}
