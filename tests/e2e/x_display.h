// Looking at the X display that DISPLAY names, through the X command-line tools.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/saver/program_run.h"

struct _XDisplay;

namespace vistrel::testing {

// The environment setting that keeps the leak checker of a sanitized build quiet about what the
// display libraries keep until the process ends.
inline const std::string kLeakChecks = "LSAN_OPTIONS=suppressions=" VISTREL_SOURCE_DIR
                                       "/tests/e2e/leak_suppressions.txt:print_suppressions=0";

// How long another process may take to do what a test waits for, also on a loaded machine.
inline constexpr std::chrono::seconds kPatience{20};

bool HaveDisplay();

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Geometry& g);

// The cursor the X server shows, as 0xAARRGGBB pixels with premultiplied alpha, rows top-down.
struct CursorPicture {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A test's turn on the display. Tests on one display take turns, whichever processes they run
// in. A turn also keeps a connection of its own open: an X server that loses its last client
// resets itself and refuses connections meanwhile.
class DisplayTurn {
 public:
  // Waits for the turn, then for the display to answer, for the patience at most.
  DisplayTurn();
  DisplayTurn(DisplayTurn&& other) noexcept;
  DisplayTurn& operator=(DisplayTurn&& other) noexcept;
  DisplayTurn(const DisplayTurn&) = delete;
  DisplayTurn& operator=(const DisplayTurn&) = delete;
  ~DisplayTurn();

  // The size of the screen; nothing when the display did not answer.
  std::optional<Geometry> Screen() const;
  std::optional<CursorPicture> Cursor() const;
  // The colour (0xRRGGBB) of the screen's pixel as the server has it now: a quick look, where a
  // screenshot would take long.
  std::optional<std::uint32_t> PixelAt(int x, int y) const;
  // Asks the first shown window whose title is exactly the name to close, as a window manager
  // does (WM_DELETE_WINDOW); false when there is no such window or the display did not answer.
  bool AskToClose(const std::string& name) const;

 private:
  void Release();

  int lockFd_ = -1;
  _XDisplay* display_ = nullptr;
};

// An X server of the test's own: Xvfb with one screen, on a display number it picks itself, so
// that the test runs beside any other. It ends with the object.
class PrivateXServer {
 public:
  // Starts the server and waits until it answers, for the patience at most.
  PrivateXServer(int width, int height);
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer();

  // ":N"; empty when the server did not start.
  const std::string& name() const { return name_; }
  // A connection of the test's own to it; none when it did not start.
  _XDisplay* connection() const { return display_; }
  // Ends the server at once, as when a display goes away.
  void Kill();

 private:
  ScratchDirectory scratch_;
  std::optional<ChildProcess> server_;
  std::string name_;
  _XDisplay* display_ = nullptr;
};

// The lines of a program's standard error that are its own: Xlib itself may note events it could
// not read off a breaking connection.
std::string ProgramLines(const std::string& errors);

// What a command prints on standard output, or nothing when it fails.
std::optional<std::string> Output(const std::string& command);

void PauseBriefly();
void PauseFor(std::chrono::milliseconds time);

// Calls step and then ask every few milliseconds until ask answers or the patience runs out.
template <typename Step, typename Answer>
auto Poll(Step step, Answer ask) -> decltype(ask()) {
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    step();
    if (auto answer = ask()) return answer;
    if (std::chrono::steady_clock::now() > until) return {};
    PauseBriefly();
  }
}

// The geometry of the first shown window whose title is exactly the name.
std::optional<Geometry> ShownWindow(const std::string& name);
// The same, once it is shown, for the patience at most.
std::optional<Geometry> WaitForWindow(const std::string& name);

// Whether what is typed now goes to a shown window whose title is exactly the name: it has the
// keyboard focus, or the focus follows the pointer (as on a display without a window manager
// before a window takes the focus) and the pointer is over it.
bool HasKeyboard(const std::string& name);
// Sends xdotool's key and type commands ("key End type ' over the sea'") once such a window has
// the keyboard, waiting for that for the patience at most: keys sent before would go to another
// window. False when it never gets the keyboard or xdotool fails.
bool SendKeys(const std::string& name, const std::string& keys);

// A point inside a window, from its top left corner.
struct Offset {
  int x = 0, y = 0;
};
// A left click at that point of the window.
bool ClickAt(const Geometry& window, Offset at);

// The text as one word of a shell command line, whatever it holds.
std::string Quoted(const std::string& text);

// Writes a picture of the whole X screen.
bool TakeScreenshot(const std::string& path);
// Writes a picture of the window alone, cut out of the screen.
bool TakeWindowPicture(const Geometry& window, const std::string& path);
// Writes the picture again in the format the name of to says.
bool ConvertPicture(const std::string& from, const std::string& to);
// How many colours a picture has; 0 when it cannot be read.
int Colours(const std::string& picture);
// The 0xRRGGBB colour of a pixel of a picture.
std::optional<std::uint32_t> PixelAt(const std::string& picture, int x, int y);

}  // namespace vistrel::testing
