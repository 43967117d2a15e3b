// Whole runs of vistrel.scr, or of a saver made from it with vistrel-tool, on the headless
// backend, each in a child process driven by a script.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"

namespace vistrel::testing {

inline const std::string kProgram = VISTREL_BINARY_DIR "/vistrel.scr";
inline const std::string kTool = VISTREL_BINARY_DIR "/vistrel-tool";

struct RunOutcome {
  int exitCode = -1;
  std::string errors;
};

// Runs program with the arguments and script on the headless backend, with the scratch
// directory as its Windows directory and as the place of its instance lock. env holds further
// NAME=VALUE settings.
RunOutcome RunProgram(const ScratchDirectory& scratch, const std::string& program,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::vector<std::string>& env = {});

// Writes the generated saver name into the scratch directory with vistrel-tool make, storing the
// entries' files inside it when asked; its path, or empty when the tool failed.
enum class Store { No, Yes };
std::string MakeSaver(const ScratchDirectory& scratch, const std::string& name,
                      const std::vector<std::string>& entries, Store store = Store::No);

// The live object counts of a state dump ("window": 1, "bitmap": 3, ...), and its
// "globalMemoryBlocks", "timers" and "handleMisuses".
std::map<std::string, long> DumpCounts(const std::string& dump);

}  // namespace vistrel::testing
