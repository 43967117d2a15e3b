// The built saver in real windows: its window comes up covering the X screen, a key ends the run,
// and without a display it says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"

namespace {

using namespace vistrel::testing;

const std::string kProgram = VISTREL_BINARY_DIR "/vistrel.scr";
const std::string kScreenshot = VISTREL_BINARY_DIR "/e2e-saver.png";
const std::string kLeakChecks = "LSAN_OPTIONS=suppressions=" VISTREL_SOURCE_DIR
                                "/tests/e2e/leak_suppressions.txt:print_suppressions=0";

// The program running in a child process; a child the test leaves behind is killed.
class ProgramRun {
 public:
  // env entries "NAME=value" are set, entries "NAME" removed.
  ProgramRun(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const std::string& errorsPath) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const std::string& e : env) {
      std::size_t eq = e.find('=');
      if (eq == std::string::npos) {
        unsetenv(e.c_str());
      } else {
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    if (!freopen(errorsPath.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  void Signal(int signal) { kill(pid_, signal); }
  // Whether the program still runs after a while.
  bool StillRuns() {
    PauseFor(kPatience / 5);
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

  // The exit code once the program ends within the patience; -1 for a signal; nothing while it
  // still runs.
  std::optional<int> Exit() {
    std::optional<int> code = Poll([] {},
                                   [&]() -> std::optional<int> {
                                     int status = 0;
                                     if (waitpid(pid_, &status, WNOHANG) != pid_)
                                       return std::nullopt;
                                     return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                                   });
    if (code) pid_ = 0;
    return code;
  }

 private:
  pid_t pid_ = -1;
};

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program takes an instance lock per executable path; a copy of its own keeps this run
    // apart from other runs of the built program.
    program = scratch.Path("vistrel.scr");
    std::filesystem::copy_file(kProgram, program);
  }

  // Starts the saver and waits until its window covers the screen; an empty string, or why not.
  std::string StartSaver(std::optional<ProgramRun>& run) {
    if (!display) display.emplace();
    std::optional<Geometry> screen = display->Screen();
    if (!screen) return std::string("the display ") + std::getenv("DISPLAY") + " does not answer";
    run.emplace(program, std::vector<std::string>{"/s"},
                std::vector<std::string>{"VISTREL_BACKEND=sdl",
                                         "VISTREL_WINDOWS_DIR=" + scratch.Root(), kLeakChecks},
                scratch.Path("errors.txt"));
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

  std::optional<DisplayTurn> display;
  ScratchDirectory scratch;
  std::string program;
};

TEST_F(RealWindowTest, TheSaverCoversTheScreenAndAKeyEndsIt) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  std::optional<ProgramRun> run;
  ASSERT_EQ(StartSaver(run), "");

  // A picture of the saver once it has drawn more than one colour, or as it stands when it keeps
  // to one for the whole patience.
  Poll([] {}, [] { return TakeScreenshot(kScreenshot) && Colours(kScreenshot) > 1; });
  EXPECT_TRUE(Colours(kScreenshot) > 0) << "no screenshot";

  ASSERT_TRUE(Output("xdotool key space"));
  std::optional<int> code = run->Exit();
  ASSERT_TRUE(code) << "the saver still runs after a key press";
  EXPECT_EQ(*code, 0) << scratch.Read("errors.txt");
  EXPECT_EQ(scratch.Read("errors.txt"), "");
}

TEST_F(RealWindowTest, ATerminationSignalAsksTheSaverToClose) {
  if (!HaveDisplay()) {
    GTEST_SKIP() << "no X display: set DISPLAY, or run scripts/test, which starts Xvfb";
  }
  struct Case {
    const char* name;
    const char* controlIni;
    bool closes;
  };
  const Case cases[] = {
      {"without a password", "[Screen Saver.Vistrel]\nPWProtected=0\n", true},
      {"a password in force refuses",
       "[Screen Saver.Vistrel]\nPWProtected=1\n[ScreenSaver]\nPassword=kiC\n", false},
  };
  for (const Case& c : cases) {
    scratch.Write("CONTROL.INI", c.controlIni);
    std::optional<ProgramRun> run;
    ASSERT_EQ(StartSaver(run), "") << c.name;
    run->Signal(SIGTERM);
    if (c.closes) {
      EXPECT_EQ(run->Exit(), 0) << c.name << ": " << scratch.Read("errors.txt");
    } else {
      EXPECT_TRUE(run->StillRuns()) << c.name << ": " << scratch.Read("errors.txt");
    }
  }
}

TEST_F(RealWindowTest, WithoutADisplayTheProgramSaysSoInOneLine) {
  ProgramRun run(program, {"/s"},
                 {"VISTREL_BACKEND=sdl", "VISTREL_WINDOWS_DIR=" + scratch.Root(), "DISPLAY",
                  "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                 scratch.Path("errors.txt"));
  std::optional<int> code = run.Exit();
  ASSERT_TRUE(code) << "the program still runs without a display";
  std::string errors = scratch.Read("errors.txt");
  EXPECT_EQ(*code, 1) << errors;
  EXPECT_EQ(errors.rfind("vistrel: cannot open the display: ", 0), 0u) << errors;
  EXPECT_NE(errors.find("VISTREL_BACKEND=headless"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
