// Vistrel: a screen saver that makes screen savers.
#include <cstdio>
#include <optional>
#include <string_view>

#include "app/help.h"
#include "app/program.h"
#include "platform/launch/launch.h"
#include "resources/program_resources.h"

int main(int argc, char** argv) {
  std::optional<std::string_view> firstParameter;
  if (argc > 1) firstParameter = argv[1];
  if (vistrel::AsksForHelp(firstParameter)) {
    std::fputs(vistrel::HelpText(argc > 0 ? argv[0] : "vistrel.scr").c_str(), stdout);
    return 0;
  }
  if (int failure = platform::StartBackend()) return failure;
  vistrel::RegisterProgramResources();
  int exitCode = vistrel::ProgramStart(firstParameter);
  platform::StopBackend();
  return exitCode;
}
