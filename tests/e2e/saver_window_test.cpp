// The built saver in real windows: its window comes up covering the X screen, a key ends the run,
// a display that goes away ends it too, and without a display it says so.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"
#include "tests/saver/program_run.h"

namespace {

using namespace vistrel::testing;

const std::string kScreenshot = VISTREL_BINARY_DIR "/e2e-saver.png";

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program takes an instance lock per executable path; a copy of its own keeps this run
    // apart from other runs of the built program.
    program = scratch.Path("vistrel.scr");
    std::filesystem::copy_file(kProgram, program);
  }

  // Starts the saver and waits until its window covers the screen; an empty string, or why not.
  std::string StartSaver(std::optional<ChildProcess>& run) {
    if (!display) display.emplace();
    std::optional<Geometry> screen = display->Screen();
    if (!screen) return std::string("the display ") + std::getenv("DISPLAY") + " does not answer";
    std::vector<std::string> env = PrivatePlaces(scratch);
    env.insert(env.end(), {"VISTREL_BACKEND=x11", kLeakChecks});
    run.emplace(program, std::vector<std::string>{"/s"}, env, Streams());
    std::optional<Geometry> covering = Poll([] {},
                                            [&]() -> std::optional<Geometry> {
                                              std::optional<Geometry> shown =
                                                  ShownWindow("Vistrel");
                                              return shown == screen ? shown : std::nullopt;
                                            });
    if (covering) return "";
    std::ostringstream why;
    why << "no window \"Vistrel\" covering the screen " << *screen
        << "; the program said: " << scratch.Read("errors.txt");
    return why.str();
  }

  // Starts the saver on the server and waits until its window is mapped; an empty string, or why
  // not.
  std::string StartSaverOn(const PrivateXServer& server, std::optional<ChildProcess>& run) {
    if (server.name().empty()) return "Xvfb did not start";
    std::vector<std::string> env = PrivatePlaces(scratch);
    env.insert(env.end(), {"VISTREL_BACKEND=x11", "DISPLAY=" + server.name(), kLeakChecks});
    run.emplace(program, std::vector<std::string>{"/s"}, env, Streams());
    if (Poll([] {},
             [&] {
               return Output("DISPLAY=" + server.name() +
                             " xdotool search --onlyvisible --name '^Vistrel$'");
             })) {
      return "";
    }
    return "no saver window; the program said: " + scratch.Read("errors.txt");
  }

  // The program's output goes nowhere, its errors into errors.txt.
  ChildProcess::Streams Streams() const { return {"", "/dev/null", scratch.Path("errors.txt")}; }

  std::optional<DisplayTurn> display;
  ScratchDirectory scratch;
  std::string program;
};

TEST_F(RealWindowTest, TheSaverCoversTheScreenAndAKeyEndsIt) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  std::optional<ChildProcess> run;
  ASSERT_EQ(StartSaver(run), "");

  // A picture of the saver once it has drawn more than one colour, or as it stands when it keeps
  // to one for the whole patience.
  Poll([] {}, [] { return TakeScreenshot(kScreenshot) && Colours(kScreenshot) > 1; });
  EXPECT_TRUE(Colours(kScreenshot) > 0) << "no screenshot";

  ASSERT_TRUE(SendKeys("Vistrel", "key space"));
  std::optional<int> code = run->Exit(kPatience);
  ASSERT_TRUE(code) << "the saver still runs after a key press";
  EXPECT_EQ(*code, 0) << scratch.Read("errors.txt");
  EXPECT_EQ(scratch.Read("errors.txt"), "");
}

// The user's own signal ends the run, also while a password is owed: the password keeps the
// screen covered against the keyboard and the mouse only. The run ends as a closed saver ends,
// and leaves nothing of its own behind.
TEST_F(RealWindowTest, ATerminationSignalEndsTheSaverCleanly) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  struct Case {
    const char* name;
    const char* controlIni;
    int signal;
  };
  const Case cases[] = {
      {"without a password, SIGTERM", "[Screen Saver.Vistrel]\nPWProtected=0\n", SIGTERM},
      {"a password in force, SIGTERM",
       "[Screen Saver.Vistrel]\nPWProtected=1\n[ScreenSaver]\nPassword=kiC\n", SIGTERM},
      {"a password in force, SIGINT",
       "[Screen Saver.Vistrel]\nPWProtected=1\n[ScreenSaver]\nPassword=kiC\n", SIGINT},
  };
  for (const Case& c : cases) {
    scratch.Write("CONTROL.INI", c.controlIni);
    std::optional<ChildProcess> run;
    ASSERT_EQ(StartSaver(run), "") << c.name;
    run->Signal(c.signal);
    EXPECT_EQ(run->Exit(kPatience), 0) << c.name << ": " << scratch.Read("errors.txt");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"CONTROL.INI", "errors.txt", "vistrel.scr"}))
        << c.name;
  }
}

// Any termination signal, one or a storm of them that goes on while the run ends, ends a saver
// that plays a movie stored inside it as a closed saver ends, in the root window as in its own
// full-screen window: exit code 0, and its temporary copy of the movie removed.
TEST_F(RealWindowTest, EveryTerminationSignalEndsASaverWithAStoredMovieCleanly) {
  if (!Output("command -v Xvfb")) GTEST_SKIP() << "no Xvfb";
  PrivateXServer server(640, 480);
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  const std::string saver =
      MakeSaver(scratch, "movie.scr",
                {VISTREL_CORPUS_DIR "/avi/cinepak_320x240_pcm16.avi,0,0,0,0,0"}, Store::Yes);
  ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  enum class Signals { One, Storm };
  struct Case {
    std::string mode;
    int signal;
    Signals how;
  };
  std::vector<Case> cases = {{"-root", SIGHUP, Signals::One}, {"/s", SIGHUP, Signals::One}};
  // A signal at any moment of the run's end: the storm goes on until the run has ended, a few
  // times over.
  for (int i = 0; i < 3; ++i) {
    for (const char* mode : {"-root", "/s"})
      cases.push_back({mode, SIGTERM, Signals::Storm});
  }
  const std::string temp = scratch.Path("tmp");
  for (const Case& c : cases) {
    const std::string name = c.mode + (c.how == Signals::Storm ? ", a storm of " : ", ") +
                             (c.signal == SIGHUP ? "SIGHUP" : "SIGTERM");
    std::filesystem::create_directory(temp);
    std::vector<std::string> env = PrivatePlaces(scratch);
    env.insert(env.end(), {"VISTREL_BACKEND=x11", "DISPLAY=" + server.name(), "TMPDIR=" + temp,
                           "XSCREENSAVER_WINDOW", kLeakChecks});
    ChildProcess run(saver, {c.mode}, env, Streams());
    // The movie plays from its copy, in the root window or in the saver's own, mapped.
    const bool playing = Poll(
        [] {},
        [&] {
          return !std::filesystem::is_empty(temp) &&
                 (c.mode != "/s" || Output("DISPLAY=" + server.name() +
                                           " xdotool search --onlyvisible --name '^Vistrel$'"));
        });
    ASSERT_TRUE(playing) << name << ": no copy of the movie, or no window; the program said: "
                         << scratch.Read("errors.txt");
    std::optional<int> code;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    do {
      run.Signal(c.signal);
      code = run.Exit(c.how == Signals::Storm ? std::chrono::milliseconds(1) : kPatience);
    } while (!code && std::chrono::steady_clock::now() < until);
    ASSERT_TRUE(code) << name << ": the saver still runs";
    EXPECT_EQ(*code, 0) << name << ": " << scratch.Read("errors.txt");
    EXPECT_EQ(ProgramLines(scratch.Read("errors.txt")), "") << name;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << name;
    std::filesystem::remove_all(temp);
  }
}

// The X server goes away under a running saver: the run ends as on a termination signal, says
// why in one line and leaves nothing of its own behind.
TEST_F(RealWindowTest, ASaverWhoseDisplayGoesAwayEndsCleanly) {
  if (!Output("command -v Xvfb")) GTEST_SKIP() << "no Xvfb";
  PrivateXServer server(640, 480);
  std::optional<ChildProcess> run;
  ASSERT_EQ(StartSaverOn(server, run), "");

  server.Kill();
  std::optional<int> code = run->Exit(kPatience);
  ASSERT_TRUE(code) << "the saver still runs without its display";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(ProgramLines(scratch.Read("errors.txt")), "vistrel: the display went away\n")
      << scratch.Read("errors.txt");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"errors.txt", "vistrel.scr"}));
}

// A termination signal and the display's end at the same moment: whichever the run hears first,
// and at whatever step of the run's end the display goes, the run ends cleanly, a few times over.
TEST_F(RealWindowTest, ASaverEndsCleanlyWhenItsDisplayGoesAsASignalComes) {
  if (!Output("command -v Xvfb")) GTEST_SKIP() << "no Xvfb";
  for (int i = 0; i < 6; ++i) {
    PrivateXServer server(640, 480);
    std::optional<ChildProcess> run;
    ASSERT_EQ(StartSaverOn(server, run), "") << "run " << i;

    run->Signal(SIGTERM);
    server.Kill();
    std::optional<int> code = run->Exit(kPatience);
    ASSERT_TRUE(code) << "run " << i << ": the saver still runs";
    EXPECT_EQ(*code, 0) << "run " << i << ": " << scratch.Read("errors.txt");
    const std::string said = ProgramLines(scratch.Read("errors.txt"));
    EXPECT_TRUE(said.empty() || said == "vistrel: the display went away\n")
        << "run " << i << ": " << said;
  }
}

TEST_F(RealWindowTest, WithoutADisplayTheProgramSaysSoInOneLine) {
  std::vector<std::string> env = PrivatePlaces(scratch);
  env.insert(env.end(), {"VISTREL_BACKEND=x11", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ChildProcess run(program, {"/s"}, env, Streams());
  std::optional<int> code = run.Exit(kPatience);
  ASSERT_TRUE(code) << "the program still runs without a display";
  std::string errors = scratch.Read("errors.txt");
  EXPECT_EQ(*code, 1) << errors;
  EXPECT_EQ(errors.rfind("vistrel: cannot open the display: ", 0), 0u) << errors;
  EXPECT_NE(errors.find("VISTREL_BACKEND=headless"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
