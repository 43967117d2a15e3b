// Whole runs of the built program on the headless backend, driven by scripts.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "tests/data/scratch_directory.h"
#include "tests/saver/program_run.h"

namespace {

using vistrel::testing::ChildProcess;
using vistrel::testing::kProgram;
using vistrel::testing::RunOutcome;
using vistrel::testing::ScratchDirectory;
using vistrel::testing::ToolRun;

class RunTest : public ::testing::Test {
 protected:
  RunOutcome Run(const std::vector<std::string>& args, const std::string& script,
                 const std::vector<std::string>& env = {}) {
    return vistrel::testing::RunProgram(scratch, kProgram, args, script, env);
  }
  // A run whose standard streams are kept: the program's own output is what is tested.
  ToolRun RunWithOutput(const std::vector<std::string>& args) {
    ChildProcess run(kProgram, args, vistrel::testing::PrivatePlaces(scratch),
                     {"", scratch.Path("out.txt"), scratch.Path("err.txt")});
    int code = run.Wait();
    return {code, scratch.Read("out.txt"), scratch.Read("err.txt")};
  }
  ScratchDirectory scratch;
};

TEST_F(RunTest, TheSaverEndsOnInputAndOnlyOnRealInput) {
  struct Case {
    const char* name;
    const char* script;
    int exitCode;
  };
  // Exit code 0 means the saver ended by itself on input; 3 means it was still up when the
  // script's end came. The first move is not counted, so a lone move to 10 10 gives 3, while a
  // following move of one pixel, to 11 10, gives 0.
  const Case cases[] = {
      {"key", "at 1000 key space\nat 2000 end\n", 0},
      {"button", "at 1000 down left 5 5\nat 2000 end\n", 0},
      {"first move is swallowed", "at 100 move 10 10\nat 2000 end\n", 3},
      {"second move ends it", "at 100 move 10 10\nat 150 move 11 10\nat 2000 end\n", 0},
      {"release alone", "at 100 up left 0 0\nat 2000 end\n", 3},
  };
  for (const Case& c : cases) {
    RunOutcome o = Run({"/s"}, c.script);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << ": " << o.errors;
  }
}

TEST_F(RunTest, APasswordInForceKeepsTheSaverUp) {
  scratch.Write("CONTROL.INI",
                "[Screen Saver.Vistrel]\nPWProtected=1\n[ScreenSaver]\nPassword=kiC\n");
  // The key at 100 does not end a protected saver, so the script's end at 2000 does, with 3. The
  // second file changes just PWProtected to 0 and keeps the stored code, which shows that the flag
  // decides.
  EXPECT_EQ(Run({"/s"}, "at 100 key space\nat 2000 end\n").exitCode, 3);
  scratch.Write("CONTROL.INI",
                "[Screen Saver.Vistrel]\nPWProtected=0\n[ScreenSaver]\nPassword=kiC\n");
  EXPECT_EQ(Run({"/s"}, "at 100 key space\nat 2000 end\n").exitCode, 0);
}

TEST_F(RunTest, TheSaverCoversTheScreen) {
  std::string dump = scratch.Path("state.json");
  // The dump has to come before the key: at 10 the window is up, at 20 escape ends the run with 0.
  RunOutcome o =
      Run({"/S"}, "at 10 dump " + dump + "\nat 20 key escape\n", {"VISTREL_SCREEN=800x600"});
  ASSERT_EQ(o.exitCode, 0) << o.errors;
  std::string state = scratch.Read("state.json");
  EXPECT_NE(state.find("\"class\": \"WindowScreenSaverClass\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"rect\": [0, 0, 800, 600]"), std::string::npos) << state;
  // 2415919104 is 0x90000000, that is WS_POPUP 0x80000000 plus WS_VISIBLE 0x10000000 and no other
  // style bit, so the window has no border or caption.
  EXPECT_NE(state.find("\"style\": 2415919104"), std::string::npos) << "WS_POPUP | WS_VISIBLE";
}

TEST_F(RunTest, FailuresEndTheRunWithAClearLine) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::vector<std::string> env;
    int exitCode;
    std::string message;
  };
  // A script must be a regular file of at most 1 MiB: a FIFO would block the run, a device
  // never ends, a directory is no script.
  const std::string fifo = scratch.Path("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = scratch.Path("folder");
  std::filesystem::create_directory(folder);
  const std::string large = scratch.Write("large.txt", "at 0 end\n");
  // One byte over the limit: 1 << 20 is 1048576, and truncate extends the file with zero bytes to
  // 1048577.
  ASSERT_EQ(::truncate(large.c_str(), (1 << 20) + 1), 0);
  // A line of 10011 bytes whose last one cannot be typed. The message must quote just the first
  // 60, here "at 5 type " and 50 x, followed by dots.
  const std::string longLine = "at 5 type " + std::string(10000, 'x') + "\xe9";
  // Exit code 2 stands for a refused setting or option or a failing script, 3 for a run whose
  // script has no more to do while the program still waits for input.
  const Case cases[] = {
      {{"/s"}, "", {"VISTREL_SCRIPT=/dev/zero"}, 2, "the script /dev/zero: not a regular file"},
      {{"/s"}, "", {"VISTREL_SCRIPT=" + fifo}, 2, "the script " + fifo + ": not a regular file"},
      {{"/s"}, "", {"VISTREL_SCRIPT=" + folder}, 2, "the script " + folder + ": Is a directory"},
      {{"/s"}, "", {"VISTREL_SCRIPT=" + large}, 2, large + ": larger than 1048576 bytes"},
      {{"/s"}, longLine, {}, 2, "cannot type this character: " + longLine.substr(0, 60) + "...\n"},
      {{}, "", {}, 3, "nothing can happen any more"},
      {{"/c:1234"}, "", {}, 3, "nothing can happen any more"},
      {{"/s"}, "at 0 end\nat 5 fly away\n", {}, 2, "line 2: unknown action"},
      {{"/s"}, "", {"VISTREL_SCREEN=huge"}, 2, "VISTREL_SCREEN"},
      {{"/s"},
       "",
       {"VISTREL_SCALE=0"},
       2,
       "VISTREL_SCALE must be a whole number from 1 to 8, not \"0\""},
      {{"/s"}, "", {"VISTREL_SCREEN=640x480,"}, 2, "VISTREL_SCREEN"},
      {{"/s"}, "", {"VISTREL_BACKEND=teletype"}, 2, "VISTREL_BACKEND"},
      {{"/s"}, "at 5 screenshot /nonexistent/x.png\n", {}, 2, "line 1: cannot write"},
      {{"-window-id"}, "", {}, 2, "vistrel: -window-id needs a window id"},
      {{"--window-id", "0x"}, "", {}, 2, "--window-id: not a window id: \"0x\""},
      {{"-root", "-s"}, "", {}, 2, "unknown option \"-s\""},
      {{"--root", "--fps", "--frames"}, "", {}, 2, "unknown option \"--frames\""},
      {{"--root", "-delay"}, "", {}, 2, "vistrel: -delay needs a value"},
      {{"-root"}, "", {"XSCREENSAVER_WINDOW=junk"}, 2, "XSCREENSAVER_WINDOW: not a window id"},
      {{}, "", {"XSCREENSAVER_WINDOW=-1"}, 2, "XSCREENSAVER_WINDOW: not a window id"},
  };
  for (const Case& c : cases) {
    RunOutcome o = Run(c.args, c.script, c.env);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.message << ": " << o.errors;
    EXPECT_NE(o.errors.find(c.message), std::string::npos) << o.errors;
    // One newline means one line: even the overlong script line must not spread the message or
    // bring a second one.
    EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
  }
}

TEST_F(RunTest, ASecondSaverEndsAtOnceWhileAnotherCopyRuns) {
  // This process takes the instance lock of vistrel.scr, as a first running copy would.
  setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
  char real[4096];
  ASSERT_TRUE(realpath(kProgram.c_str(), real));
  // This process poses under the program's resolved path, so that the lock it takes is the one the
  // child asks for.
  platform::OverrideModuleFileName(real);
  // Asking also takes the lock, which this process then holds during the runs below, so the call
  // has to come before them.
  ASSERT_FALSE(platform::AnotherInstanceRunning());
  std::string dump = scratch.Path("state.json");
  RunOutcome o = Run({"/s"}, "at 0 dump " + dump + "\nat 100 end\n");
  // A saver that ran would be stopped by the script's end with 3, so 0 together with an empty dump
  // shows that it left before the first script action.
  EXPECT_EQ(o.exitCode, 0) << o.errors;
  EXPECT_TRUE(scratch.Read("state.json").empty()) << "nothing ran";
  EXPECT_EQ(Run({}, "").exitCode, 3) << "configuration still starts and waits for the user";
  EXPECT_EQ(Run({"/s"}, "at 100 end\n", {"XSCREENSAVER_WINDOW=0x42"}).exitCode, 0)
      << "the host's variable changes nothing for a classic saver";
  // A screen-saver host starts one copy per monitor, each in a window of its own.
  o = Run({"-root"}, "at 0 dump " + dump + "\nat 100 end\n");
  EXPECT_EQ(o.exitCode, 3) << o.errors;
  EXPECT_FALSE(scratch.Read("state.json").empty()) << "the copy in a given window runs";
}

// In a window a screen-saver host gave, the saver runs whatever the first parameter would choose,
// leaves input and locking to the host and never ends by itself: the script's end (exit code 3)
// ends each run.
TEST_F(RunTest, InAGivenWindowTheSaverLeavesInputAndLockingToTheHost) {
  scratch.Write("CONTROL.INI",
                "[Screen Saver.Vistrel]\nPWProtected=1\n[ScreenSaver]\nPassword=kiC\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  // 66 is 0x42 in decimal (4 * 16 + 2), so both notations name the same window.
  const Case cases[] = {
      {{"-root"}, {}},
      {{"--root"}, {"XSCREENSAVER_WINDOW=0x42"}},
      {{"-window-id", "0x42"}, {}},
      {{"--window-id", "66"}, {}},
      {{}, {"XSCREENSAVER_WINDOW=0x42"}},
      // As xscreensaver's settings program starts a hack, with the options it adds.
      {{"--root", "--fps", "-delay", "20000", "-install", "-visual", "default", "-no-mono",
        "-geometry", "100x100", "--sync", "-display", ":99", "-window"},
       {"XSCREENSAVER_WINDOW=0x42"}},
      {{"-fps", "--window-id", "0x42"}, {}},
  };
  // In the classic mode without a password, a key, a button or the second move would each end the
  // saver; here the dump at 1000 must still find its window.
  const std::string input =
      "at 100 key space\nat 150 down left 5 5\nat 200 move 10 10\nat 250 move 30 30\n"
      "at 300 key escape\n";
  const std::string dump = scratch.Path("state.json");
  for (const Case& c : cases) {
    const std::string name = c.args.empty() ? c.env[0] : c.args[0];
    RunOutcome o = Run(c.args, input + "at 1000 dump " + dump + "\nat 1100 end\n", c.env);
    EXPECT_EQ(o.exitCode, 3) << name << ": " << o.errors;
    std::string state = scratch.Read("state.json");
    EXPECT_NE(state.find("\"class\": \"WindowScreenSaverClass\""), std::string::npos) << name;
    EXPECT_NE(state.find("\"rect\": [0, 0, 640, 480]"), std::string::npos) << name;
    // #32770 is the window class of Windows dialogs, so finding it would mean the key had opened
    // the password prompt.
    EXPECT_EQ(state.find("#32770"), std::string::npos) << name << ": no password prompt";
    // Without this, a run that wrote no dump would pass on the state left by the case before.
    std::filesystem::remove(dump);
  }
  // The classic modes are as they were, also where the host's variable is set.
  scratch.Write("CONTROL.INI", "[Screen Saver.Vistrel]\nPWProtected=0\n");
  EXPECT_EQ(Run({"/s"}, "at 10 key space\n", {"XSCREENSAVER_WINDOW=0x42"}).exitCode, 0);
  EXPECT_EQ(Run({"/c"}, "at 10 key escape\n", {"XSCREENSAVER_WINDOW=0x42"}).exitCode, 0);
}

TEST_F(RunTest, TheVersionIsAskedForByItsOwnParameterOnly) {
  ToolRun run = RunWithOutput({"--version"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // VISTREL_VERSION must be a string literal: it is joined with its neighbours at compile time.
  EXPECT_EQ(run.out, std::filesystem::path(kProgram).filename().string() +
                         " (Vistrel) " VISTREL_VERSION "\n");
  EXPECT_EQ(run.err, "");
  // Every other first parameter still runs the saver, which the script then ends.
  for (const char* parameter : {"--version=1", "-version", "--VERSION"}) {
    // The match is exact and case-sensitive. These parameters have no C after a slash or hyphen,
    // so they start the saver and the key ends it with 0.
    EXPECT_EQ(Run({parameter}, "at 10 key space\n").exitCode, 0) << parameter;
  }
}

TEST_F(RunTest, HelpIsAskedForByItsOwnParametersOnly) {
  for (const char* parameter : {"--help", "-h"}) {
    ToolRun run = RunWithOutput({parameter});
    EXPECT_EQ(run.exitCode, 0) << parameter << ": " << run.err;
    // The scratch folder in the list shows that the help names a directory in use for this run and
    // is not just a fixed text.
    for (const char* text :
         {"/s", "/c", "-root", "--root", "-window-id ID", "--window-id ID", "XSCREENSAVER_WINDOW",
          "VISTREL_WINDOWS_DIR", "VISTREL_BACKEND", "CONTROL.INI", scratch.Root().c_str()}) {
      EXPECT_NE(run.out.find(text), std::string::npos) << parameter << " lacks " << text;
    }
  }
  // Every other parameter still runs the saver, which the script then ends.
  for (const char* parameter : {"--helpful", "-H", "help"}) {
    EXPECT_EQ(Run({parameter}, "at 10 key space\n").exitCode, 0) << parameter;
  }
}

// Runs of every mode leave nothing of the program's own beside the settings or in the runtime
// folder, however many there were.
TEST_F(RunTest, RunsLeaveNothingBehind) {
  scratch.Write("CONTROL.INI", "[Screen Saver.Vistrel]\nPWProtected=0\n");
  // Three rounds would show files that pile up from run to run; the exact list at the end also
  // fails on a single one.
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(Run({"/s"}, "at 10 key space\n").exitCode, 0);
    EXPECT_EQ(Run({"/c"}, "at 10 key escape\n").exitCode, 0);
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
    left.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"CONTROL.INI", "errors.txt", "script.txt"}));
}

}  // namespace
