/*
 * Drives and observes an X display for end-to-end tests. The free functions run xdotool and
 * ImageMagick through Output, where a failed command becomes an empty optional, so they need no
 * connection of their own. DisplayTurn holds an Xlib connection for single pixels, the cursor and
 * close requests, together with a file lock that makes processes using the same display take
 * turns. PrivateXServer starts an Xvfb of its own instead and ends it again. Window lookups go by
 * exact title and feed the geometry, keyboard and input helpers.
 */
#include "tests/e2e/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

namespace vistrel::testing {

// A DISPLAY set to the empty string counts as none. DisplayTurn's constructor needs the variable
// set, so ask this first.
bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// The lock comes before the connection, so the wait for another holder does not use up the time
// allowed for connecting. If the server never answers, display_ stays null and the queries return
// nothing.
DisplayTurn::DisplayTurn() {
  std::string path = "/tmp/vistrel-tests-display-" + std::string(std::getenv("DISPLAY")) + ".lock";
  // Close-on-exec matters: a started program that inherited the descriptor would keep the lock
  // held after Release closes it here.
  lockFd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // flock waits as long as another process holds the lock; a signal can cut that wait short, and
  // then it starts again.
  while (lockFd_ >= 0 && flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (!(display_ = XOpenDisplay(nullptr)) && std::chrono::steady_clock::now() < until)
    PauseBriefly();
}

DisplayTurn::DisplayTurn(DisplayTurn&& other) noexcept
    : lockFd_(other.lockFd_), display_(other.display_) {
  // The source must give up both handles, or its destructor would end the turn that has just moved
  // here.
  other.lockFd_ = -1;
  other.display_ = nullptr;
}

DisplayTurn& DisplayTurn::operator=(DisplayTurn&& other) noexcept {
  // Releasing first on self-assignment would close the very handles about to be copied.
  if (this != &other) {
    Release();
    lockFd_ = other.lockFd_;
    display_ = other.display_;
    other.lockFd_ = -1;
    other.display_ = nullptr;
  }
  return *this;
}

DisplayTurn::~DisplayTurn() {
  Release();
}

// The connection closes before the lock goes, so the next holder does not overlap with it.
// Clearing both members makes a second call harmless.
void DisplayTurn::Release() {
  if (display_) XCloseDisplay(display_);
  if (lockFd_ >= 0) close(lockFd_);
  display_ = nullptr;
  lockFd_ = -1;
}

std::optional<Geometry> DisplayTurn::Screen() const {
  if (!display_) return std::nullopt;
  int screen = DefaultScreen(display_);
  return Geometry{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

// Reads the root window, which includes the windows shown on it. The point must lie on the screen:
// otherwise the server answers with an error, and Xlib's default handler ends the process.
std::optional<std::uint32_t> DisplayTurn::PixelAt(int x, int y) const {
  if (!display_) return std::nullopt;
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  // Keeps the low 24 bits, so 0xFFFF0000 and 0x00FF0000 both compare as 0xFF0000.
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

std::optional<CursorPicture> DisplayTurn::Cursor() const {
  if (!display_) return std::nullopt;
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  if (!image) return std::nullopt;
  CursorPicture c{image->width, image->height, image->xhot, image->yhot, {}};
  std::size_t count = static_cast<std::size_t>(image->width) * image->height;
  // Xlib hands the 32-bit pixels over in longs.
  for (std::size_t i = 0; i < count; ++i)
    c.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  // The pixels share this one allocation, so it can go only after they are copied.
  XFree(image);
  return c;
}

// Sends the polite close request that a window manager would send. True means the message went
// out, not that the window has closed. The name goes into a quoted regular expression, so it must
// hold no quotes or pattern characters.
bool DisplayTurn::AskToClose(const std::string& name) const {
  std::optional<std::string> ids = Output("xdotool search --onlyvisible --name '^" + name + "$'");
  if (!display_ || !ids || ids->empty()) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  // Parsing stops at the first line break, so of several matching windows the first listed is
  // asked.
  event.xclient.window = std::strtoul(ids->c_str(), nullptr, 10);
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display_, event.xclient.window, False, NoEventMask, &event) != 0;
  // No reply is awaited, so without the flush the event could stay in Xlib's buffer.
  XFlush(display_);
  return sent;
}

// Runs a shell command to its end. Success with no text is an empty string, which still tests true
// as an optional; a nonzero exit gives nothing, even if text was written.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

PrivateXServer::PrivateXServer(int width, int height) {
  // Xvfb writes the number it chose on standard output.
  const std::string number = scratch_.Path("display.txt");
  server_.emplace(
      "/usr/bin/Xvfb",
      std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24",
                               "-nolisten", "tcp", "-noreset"},
      std::vector<std::string>{}, ChildProcess::Streams{"", number, "/dev/null"});
  auto answered = Poll([] {},
                       [&]() -> std::optional<std::string> {
                         std::string text = scratch_.Read("display.txt");
                         // The line break shows that the number is complete: a half-written "1" of
                         // "12" is not taken, while "12" with its line break becomes ":12".
                         if (text.empty() || text.back() != '\n') return std::nullopt;
                         return ":" + text.substr(0, text.size() - 1);
                       });
  if (!answered) return;
  display_ = XOpenDisplay(answered->c_str());
  // The name is set only once a connection stands, so an empty name_ means the server could not be
  // used.
  if (display_) name_ = *answered;
}

PrivateXServer::~PrivateXServer() {
  Kill();
}

void PrivateXServer::Kill() {
  // Our own connection goes first, as Xlib ends the process when a connection in use breaks; its
  // windows stay until the server ends, so that the server's end is all that happens.
  if (display_) {
    XSetCloseDownMode(display_, RetainPermanent);
    XCloseDisplay(display_);
  }
  display_ = nullptr;
  // Asked to end, the server takes its socket and lock file away.
  if (server_) {
    server_->Signal(SIGTERM);
    server_->Exit(kPatience);
  }
  server_.reset();
}

// Drops the lines that Xlib itself writes. Each kept line ends in a line break, even if the last
// one had none.
std::string ProgramLines(const std::string& errors) {
  std::istringstream said(errors);
  std::string ours;
  for (std::string line; std::getline(said, line);) {
    if (!line.starts_with("Xlib: ")) ours += line + "\n";
  }
  return ours;
}

void PauseBriefly() {
  PauseFor(std::chrono::milliseconds(20));
}

void PauseFor(std::chrono::milliseconds time) {
  std::this_thread::sleep_for(time);
}

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

namespace {

// The ids of the shown windows whose title is exactly the name, in xdotool's order.
std::vector<std::string> ShownWindowIds(const std::string& name) {
  std::vector<std::string> ids;
  std::optional<std::string> found = Output("xdotool search --onlyvisible --name '^" + name + "$'");
  // xdotool's search also fails when nothing matches, so no window and a failed command both give
  // an empty list.
  if (!found) return ids;
  std::istringstream lines(*found);
  for (std::string id; std::getline(lines, id);) {
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

// The values of xdotool's --shell output ("KEY=VALUE" lines) by key.
std::map<std::string, std::string> ShellValues(const std::string& shell) {
  std::map<std::string, std::string> values;
  std::istringstream lines(shell);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first equals sign: "WIDTH=200" gives 200 under WIDTH, and later equals signs
    // stay in the value.
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// The window that keys go to now, as xdotool names windows; nothing when they go nowhere.
std::optional<std::string> KeyboardWindow() {
  std::optional<std::string> focus = Output("xdotool getwindowfocus -f");
  if (!focus) return std::nullopt;
  long held = std::strtol(focus->c_str(), nullptr, 10);
  if (held == None) return std::nullopt;
  // In this focus mode keys go to whatever window is under the pointer, so the pointer's window is
  // the answer. Should the key be absent, the empty string matches no id from ShownWindowIds.
  if (held == PointerRoot) {
    std::optional<std::string> pointer = Output("xdotool getmouselocation --shell");
    if (!pointer) return std::nullopt;
    return ShellValues(*pointer)["WINDOW"];
  }
  // The top-level window that holds the focus, should it be on a window inside it.
  std::optional<std::string> client = Output("xdotool getwindowfocus");
  if (!client) return std::nullopt;
  return client->substr(0, client->find('\n'));
}

}  // namespace

// Takes the first match if several windows share the title. A window that vanishes between the two
// commands gives nothing.
std::optional<Geometry> ShownWindow(const std::string& name) {
  std::vector<std::string> ids = ShownWindowIds(name);
  if (ids.empty()) return std::nullopt;
  std::optional<std::string> shell = Output("xdotool getwindowgeometry --shell " + ids.front());
  if (!shell) return std::nullopt;
  std::map<std::string, std::string> values = ShellValues(*shell);
  return Geometry{std::atoi(values["X"].c_str()), std::atoi(values["Y"].c_str()),
                  std::atoi(values["WIDTH"].c_str()), std::atoi(values["HEIGHT"].c_str())};
}

bool HasKeyboard(const std::string& name) {
  std::optional<std::string> keyboard = KeyboardWindow();
  if (!keyboard) return false;
  std::vector<std::string> ids = ShownWindowIds(name);
  return std::find(ids.begin(), ids.end(), *keyboard) != ids.end();
}

// The keys go wherever the focus is, hence the wait for it first. The text is a whole xdotool
// command, such as "key a F5 Escape".
bool SendKeys(const std::string& name, const std::string& keys) {
  return Poll([] {}, [&] { return HasKeyboard(name); }) && Output("xdotool " + keys);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Nothing is pumped while waiting, so the window must not depend on the calling thread's message
// loop to appear.
std::optional<Geometry> WaitForWindow(const std::string& name) {
  return Poll([] {}, [&] { return ShownWindow(name); });
}

// The offset counts from the window's top left corner: {30, 20} in a window at 100, 80 clicks at
// 130, 100.
bool ClickAt(const Geometry& window, Offset at) {
  return Output("xdotool mousemove " + std::to_string(window.x + at.x) + " " +
                std::to_string(window.y + at.y) + " click 1")
      .has_value();
}

bool TakeScreenshot(const std::string& path) {
  return Output("/usr/bin/import -window root " + Quoted(path)).has_value();
}

// Crops a full screenshot, so whatever covers the window is in the picture too. The repage step
// drops the crop's offset, and coordinates in the result start at 0, 0.
bool TakeWindowPicture(const Geometry& window, const std::string& path) {
  std::string screen = path + ".screen.png";
  bool taken =
      TakeScreenshot(screen) &&
      Output("/usr/bin/convert " + Quoted(screen) + " -crop " + std::to_string(window.width) + "x" +
             std::to_string(window.height) + "+" + std::to_string(window.x) + "+" +
             std::to_string(window.y) + " +repage " + Quoted(path))
          .has_value();
  std::filesystem::remove(screen);
  return taken;
}

bool ConvertPicture(const std::string& from, const std::string& to) {
  return Output("/usr/bin/convert " + Quoted(from) + " " + Quoted(to)).has_value();
}

int Colours(const std::string& picture) {
  std::optional<std::string> count =
      Output("/usr/bin/convert " + Quoted(picture) + " -format '%k' info:");
  // A picture has at least one colour, so 0 can only mean failure.
  return count ? std::atoi(count->c_str()) : 0;
}

std::optional<std::uint32_t> PixelAt(const std::string& picture, int x, int y) {
  std::optional<std::string> hex =
      Output("/usr/bin/convert " + Quoted(picture) + " -format '%[hex:p{" + std::to_string(x) +
             "," + std::to_string(y) + "}]' info:");
  if (!hex || hex->size() < 6) return std::nullopt;
  // Only the first six digits count, which leaves out an alpha pair: "FF0000FF" gives 0xFF0000.
  return static_cast<std::uint32_t>(std::stoul(hex->substr(0, 6), nullptr, 16));
}

}  // namespace vistrel::testing
