// What `--help` prints (the modes, the platform's environment variables and where this saver's
// settings live), and what `--version` prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// Whether the first command-line parameter asks for the help text ("--help" or "-h"); every
// other parameter chooses a mode.
bool AsksForHelp(std::optional<std::string_view> firstParameter);

std::string HelpText(std::string_view programName);

// Whether the first command-line parameter asks for the version ("--version"); like the help, it
// is looked at before any other parameter chooses a mode.
bool AsksForVersion(std::optional<std::string_view> firstParameter);

// One line: the program's name, "(Vistrel)" and the version.
std::string VersionText(std::string_view programName);

}  // namespace vistrel
