// Program start, the reading of what the program carries about itself, and the loop that runs
// the application once per mode.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "data/saver_file_layout.h"

namespace vistrel {

// The Windows directory, ending in the directory separator.
std::string WindowsDirectory();

// The mode the first command-line parameter asks for (nothing: there was none).
SaverMode ModeFromCommandLine(std::optional<std::string_view> firstParameter);

// Reads the header records, stored list and description of the running executable and the
// settings of this saver into AppState; an own file that cannot be read is the error.
std::expected<void, OwnFileError> ReadStartupData();

// Runs the application once per pass while the mode asks for another pass.
void RunLoop();

// The program's entry: start values, start-up reading, the run loop. Returns the exit code.
int ProgramStart(std::optional<std::string_view> firstParameter);

}  // namespace vistrel
