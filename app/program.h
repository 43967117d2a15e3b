// Program start, the reading of what the program carries about itself, and the loop that runs
// the application once per mode.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/saver_file_layout.h"
#include "platform/host/given_window.h"
#include "state/app_state.h"

namespace vistrel {

// The Windows directory, ending in the directory separator.
std::string WindowsDirectory();

// The mode the first command-line parameter asks for (nothing: there was none).
SaverMode ModeFromCommandLine(std::optional<std::string_view> firstParameter);

// The window to draw into that the parameters (those after the program's name) ask for: a first
// parameter that is an option of a screen-saver host (-root, -window-id ID, or one of the options
// xscreensaver passes to every hack, platform/host/given_window.h; also with two dashes) makes
// the whole command line such options, where -root asks for the root window, a later -window-id
// wins over -root, and without either the environment decides as with no parameter at all.
// Nothing: another first parameter, which chooses a classic mode. An unknown option, an id
// missing or not a number, or an option's missing value is the error.
std::expected<std::optional<platform::GivenWindowRequest>, std::string> GivenWindowFromCommandLine(
    std::span<const std::string_view> parameters);

// Reads the header records, stored list and description of the running executable and the
// settings of this saver into AppState; an own file that cannot be read is the error.
std::expected<void, OwnFileError> ReadStartupData();

// Runs the application once per pass while the mode asks for another pass.
void RunLoop();

// The program's entry: start values, start-up reading, the run loop. Returns the exit code.
int ProgramStart(std::optional<std::string_view> firstParameter);

}  // namespace vistrel
