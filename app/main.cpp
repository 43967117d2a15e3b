// Vistrel: a screen saver that makes screen savers.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "app/help.h"
#include "app/program.h"
#include "platform/launch/launch.h"
#include "resources/program_resources.h"

int main(int argc, char** argv) {
  std::optional<std::string_view> firstParameter;
  // Stays empty without a parameter, which ModeFromCommandLine tells apart from an empty string.
  if (argc > 1) firstParameter = argv[1];
  const std::string_view programName = argc > 0 ? argv[0] : "vistrel.scr";
  // Help and version are answered before StartBackend, so neither needs a display.
  if (vistrel::AsksForHelp(firstParameter)) {
    std::fputs(vistrel::HelpText(programName).c_str(), stdout);
    return 0;
  }
  if (vistrel::AsksForVersion(firstParameter)) {
    std::fputs(vistrel::VersionText(programName).c_str(), stdout);
    return 0;
  }
  // With argc 0 the minimum is 0 and the range is empty; a fixed argv + 1 would start beyond its
  // end.
  const std::vector<std::string_view> parameters(argv + std::min(argc, 1), argv + argc);
  auto givenWindow = vistrel::GivenWindowFromCommandLine(parameters);
  if (!givenWindow) {
    std::fprintf(stderr, "vistrel: %s\n", givenWindow.error().c_str());
    return 2;
  }
  // Any value but 0 is a failure and becomes the exit code; ProgramStart is then not reached.
  if (int failure = platform::StartBackend(*givenWindow)) return failure;
  vistrel::RegisterProgramResources();
  int exitCode = vistrel::ProgramStart(firstParameter);
  platform::StopBackend();
  return exitCode;
}
