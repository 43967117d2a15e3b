// Vistrel: a screen saver that makes screen savers.
#include <optional>
#include <string_view>

#include "app/program.h"
#include "platform/backend/backend.h"
#include "platform/backend/select.h"
#include "resources/program_resources.h"

int main(int argc, char** argv) {
  if (int failure = platform::StartBackend()) return failure;
  vistrel::RegisterProgramResources();
  std::optional<std::string_view> firstParameter;
  if (argc > 1) firstParameter = argv[1];
  int exitCode = vistrel::ProgramStart(firstParameter);
  platform::SetBackend(nullptr);
  return exitCode;
}
