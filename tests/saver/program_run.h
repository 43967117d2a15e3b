// Runs of the built programs in child processes: vistrel.scr, or a saver made from it, on the
// headless backend driven by a script or in real windows, and vistrel-tool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/data/scratch_directory.h"

namespace vistrel::testing {

inline const std::string kProgram = VISTREL_BINARY_DIR "/vistrel.scr";
inline const std::string kTool = VISTREL_BINARY_DIR "/vistrel-tool";

// A program running in a child process; a child still running when this ends is killed.
class ChildProcess {
 public:
  // Files for the child's standard streams; an empty name keeps this process's stream.
  struct Streams {
    std::string input;
    std::string output;
    std::string errors;
  };

  // Starts program with args; env entries "NAME=value" are set, entries "NAME" removed.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const Streams& streams);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  void Signal(int signal);
  // The exit code once the child ends within the time, -1 when a signal ended it; nothing while
  // it still runs.
  std::optional<int> Exit(std::chrono::milliseconds within);
  // Waits for the end: the exit code, -1 when a signal ended it.
  int Wait();

 private:
  std::optional<int> Reap(int options);

  pid_t pid_ = -1;
  int exitFd_ = -1;  // readable once the child has ended
  std::optional<int> code_;
};

// The settings that keep a run of the program apart from the user's and from other runs: the
// scratch directory as its Windows directory and as the place of its instance lock.
std::vector<std::string> PrivatePlaces(const ScratchDirectory& scratch);

struct RunOutcome {
  int exitCode = -1;
  std::string errors;
};

// Runs program with the arguments and script on the headless backend in its private places.
// env holds further NAME=VALUE settings.
RunOutcome RunProgram(const ScratchDirectory& scratch, const std::string& program,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::vector<std::string>& env = {});
// The same for a run that might never end: one still going after the real time given is killed,
// and its exit code is -1.
RunOutcome RunProgram(const ScratchDirectory& scratch, const std::string& program,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::vector<std::string>& env, std::chrono::milliseconds within);

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs vistrel-tool with args, input on its standard input; its streams pass through files in io.
ToolRun RunTool(const ScratchDirectory& io, std::vector<std::string> args,
                std::string_view input = "");

// Writes the generated saver name into the scratch directory with vistrel-tool make, storing the
// entries' files inside it when asked, with the description when one is given; its path, or empty
// when the tool failed, which then says why in make-errors.txt.
enum class Store { No, Yes };
std::string MakeSaver(const ScratchDirectory& scratch, const std::string& name,
                      const std::vector<std::string>& entries, Store store = Store::No,
                      const std::string& description = "");

// The live object counts of a state dump ("window": 1, "bitmap": 3, ...), and its
// "globalMemoryBlocks", "timers" and "handleMisuses".
std::map<std::string, long> DumpCounts(const std::string& dump);

}  // namespace vistrel::testing
