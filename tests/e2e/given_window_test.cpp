// A saver drawing into windows that someone else made, as a screen-saver host gives them: each
// copy in its own window at that window's size, following its size with the memory of that size
// alone, and ending cleanly on a termination signal, when its window goes and when the display
// goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"
#include "tests/engine/test_picture.h"
#include "tests/saver/program_run.h"

// Xlib's macros (None, Bool, Status) come after every header that has names like them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace vistrel::testing;

constexpr std::uint32_t kRed = 0xFF0000, kNavy = 0x000080;

// A window of the test's own, black, shown at x on the screen's top edge.
::Window MakeWindow(Display* display, int width, int height, int x = 0) {
  ::Window w =
      XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(display, w);
  XSync(display, False);
  return w;
}

struct WindowLook {
  int width = 0, height = 0;
  std::uint32_t corner = 0;  // the pixel at (1, 1)
  int red = 0;               // pixels of the picture's colour
};

WindowLook Look(Display* display, ::Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a)) return {};
  XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return {};
  WindowLook look{a.width, a.height, static_cast<std::uint32_t>(XGetPixel(image, 1, 1)) & 0xFFFFFF};
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) == kRed) ++look.red;
    }
  }
  XDestroyImage(image);
  return look;
}

std::string Hex(::Window w) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", w);
  return text;
}

// The memory of the run, in kB, as the system counts what it holds (VmRSS); nothing when the run
// cannot be found.
std::optional<long> ResidentKb(const std::string& program) {
  // The run is the child of this process that runs the program.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    std::string line;
    std::optional<long> parent, resident;
    while (std::getline(status, line)) {
      std::istringstream fields(line);
      std::string key;
      long value = 0;
      if (!(fields >> key >> value)) continue;
      if (key == "PPid:") parent = value;
      if (key == "VmRSS:") resident = value;
    }
    if (parent != ::getpid() || !resident) continue;
    std::ifstream command(entry.path() / "cmdline");
    std::string first;
    if (std::getline(command, first, '\0') && first == program) return resident;
  }
  return std::nullopt;
}

class GivenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    // The red picture, 40 x 30, for ever on a navy background.
    const std::string picture =
        scratch.Write("red.bmp", BmpBytes(QuarteredPicture(40, 30, 24, {kRed, kRed, kRed, kRed})));
    saver = MakeSaver(scratch, "red.scr", {picture + ",0,0,128,0,10"});
    ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  }

  // Starts a copy of the saver; its errors go to the file of that name.
  ChildProcess& Start(const std::vector<std::string>& args, const std::string& errors,
                      std::vector<std::string> env = {}) {
    env.insert(env.end(), {"DISPLAY=" + server.name(), "VISTREL_BACKEND=x11", kLeakChecks});
    for (const std::string& place : PrivatePlaces(scratch))
      env.push_back(place);
    runs.push_back(std::make_unique<ChildProcess>(
        saver, args, env, ChildProcess::Streams{"", "/dev/null", scratch.Path(errors)}));
    return *runs.back();
  }

  // Whether the window comes to show the picture on its background at that size.
  bool ShowsPicture(::Window w, int width, int height) {
    WindowLook look;
    bool shown = Poll([] {},
                      [&] {
                        look = Look(server.connection(), w);
                        return look.width == width && look.height == height &&
                               look.corner == kNavy && look.red == 40 * 30;
                      });
    if (!shown) {
      ADD_FAILURE() << "the window shows " << look.width << "x" << look.height << ", corner "
                    << std::hex << look.corner << std::dec << ", " << look.red << " red pixels";
    }
    return shown;
  }

  PrivateXServer server{640, 480};
  ScratchDirectory scratch;
  std::string saver;
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

TEST_F(GivenWindowTest, EachCopyShowsItsRunInItsOwnWindowUntilATerminationSignal) {
  Display* x = server.connection();
  // As the host gives one window per monitor, and a small one to its settings' preview.
  const ::Window monitor = MakeWindow(x, 320, 240), preview = MakeWindow(x, 160, 120, 400);
  struct Copy {
    std::vector<std::string> args;
    std::vector<std::string> env;
    ::Window window;
    int width, height;
    int signal;
  };
  const Copy copies[] = {
      {{"-root"}, {"XSCREENSAVER_WINDOW=" + Hex(monitor)}, monitor, 320, 240, SIGTERM},
      {{"-window-id", std::to_string(preview)}, {}, preview, 160, 120, SIGINT},
  };
  for (std::size_t i = 0; i < std::size(copies); ++i) {
    Start(copies[i].args, "errors" + std::to_string(i) + ".txt", copies[i].env);
  }
  for (const Copy& c : copies) {
    EXPECT_TRUE(ShowsPicture(c.window, c.width, c.height)) << c.args[0];
  }
  for (std::size_t i = 0; i < std::size(copies); ++i) {
    runs[i]->Signal(copies[i].signal);
    std::optional<int> code = runs[i]->Exit(kPatience);
    ASSERT_TRUE(code) << copies[i].args[0] << " still runs";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(scratch.Read("errors" + std::to_string(i) + ".txt"), "");
  }
}

TEST_F(GivenWindowTest, TheRunFollowsTheSizeOfItsWindow) {
  Display* x = server.connection();
  const ::Window w = MakeWindow(x, 200, 150);
  ChildProcess& run = Start({"-window-id", Hex(w)}, "errors.txt");
  ASSERT_TRUE(ShowsPicture(w, 200, 150)) << scratch.Read("errors.txt");
  for (auto [width, height] : {std::pair{400, 300}, std::pair{120, 90}}) {
    XResizeWindow(x, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x, False);
    EXPECT_TRUE(ShowsPicture(w, width, height)) << width << "x" << height;
    // The background covers the whole window: its far corner too.
    WindowLook look = Look(x, w);
    XImage* image = XGetImage(x, w, width - 2, height - 2, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, kNavy) << width << "x" << height;
    XDestroyImage(image);
    EXPECT_EQ(look.red, 40 * 30);
  }
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Exit(kPatience), 0);
}

// A window that grows and shrinks again leaves the run with the memory of its small size: the
// buffers of the large one go back to the system.
TEST_F(GivenWindowTest, TheRunKeepsNoMemoryOfAnOlderSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized build's allocator holds freed memory back on purpose";
#endif
  Display* x = server.connection();
  const ::Window w = MakeWindow(x, 200, 150);
  ChildProcess& run = Start({"-window-id", Hex(w)}, "errors.txt");
  ASSERT_TRUE(ShowsPicture(w, 200, 150)) << scratch.Read("errors.txt");
  const std::optional<long> small = ResidentKb(saver);
  ASSERT_TRUE(small) << "no run of " << saver;
  // 3000 x 3000 pixels: some 35 MB a buffer, of which the run keeps one at least.
  XResizeWindow(x, w, 3000, 3000);
  XSync(x, False);
  std::optional<long> resident;
  auto residentAbove = [&](long kb) {
    resident = ResidentKb(saver);
    return resident && *resident > kb;
  };
  ASSERT_TRUE(Poll([] {}, [&] { return residentAbove(*small + 30'000); }))
      << "the run holds " << resident.value_or(0) << " kB at 3000 x 3000";
  XResizeWindow(x, w, 200, 150);
  XSync(x, False);
  ASSERT_TRUE(ShowsPicture(w, 200, 150));
  EXPECT_TRUE(Poll([] {}, [&] { return !residentAbove(*small + 30'000); }))
      << "at 200 x 150 again, the run holds " << resident.value_or(0) << " kB, against " << *small
      << " kB before";
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Exit(kPatience), 0);
}

TEST_F(GivenWindowTest, TheRunEndsCleanlyWhenItsWindowOrTheDisplayGoes) {
  enum class Goes { Window, Display };
  struct Case {
    const char* name;
    Goes goes;
    std::vector<std::string> messages;  // what the run may say
  };
  // The host takes its window away as it ends the run: nothing to tell then. An ending server
  // destroys its windows as it goes, so the run may hear of its window first.
  const Case cases[] = {
      {"window", Goes::Window, {""}},
      {"display", Goes::Display, {"vistrel: the display went away\n", ""}},
  };
  for (const Case& c : cases) {
    Display* x = server.connection();
    const ::Window w = MakeWindow(x, 200, 150);
    const std::string errors = std::string(c.name) + ".txt";
    ChildProcess& run = Start({"-window-id", Hex(w)}, errors);
    ASSERT_TRUE(ShowsPicture(w, 200, 150)) << c.name << ": " << scratch.Read(errors);
    if (c.goes == Goes::Display) {
      server.Kill();
    } else {
      XDestroyWindow(x, w);
      XSync(x, False);
    }
    std::optional<int> code = run.Exit(kPatience);
    ASSERT_TRUE(code) << c.name << ": still runs";
    EXPECT_EQ(*code, 0) << c.name;
    EXPECT_THAT(c.messages, ::testing::Contains(ProgramLines(scratch.Read(errors))))
        << c.name << ": " << scratch.Read(errors);
  }
}

TEST_F(GivenWindowTest, AWindowThatIsNotThereIsAClearError) {
  const ::Window gone = MakeWindow(server.connection(), 10, 10);
  XDestroyWindow(server.connection(), gone);
  XSync(server.connection(), False);
  ChildProcess& run = Start({"-window-id", Hex(gone)}, "errors.txt");
  EXPECT_EQ(run.Exit(kPatience), 1);
  EXPECT_EQ(scratch.Read("errors.txt"), "vistrel: there is no window " + Hex(gone) +
                                            " on the display \"" + server.name() + "\"\n");
}

}  // namespace
