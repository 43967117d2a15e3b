// The subcommands of vistrel-tool.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vistrel::tool {

// Exit codes of the tool.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageFailure = 2;

struct Command {
  std::string_view name;
  std::string_view usage;  // first line "usage: ...", then what the command does
  // Takes the arguments after the command's name; returns the exit code.
  int (*run)(std::span<const std::string> args);
};

extern const Command kInspectCommand;
extern const Command kMakeCommand;
extern const Command kEncodePasswordCommand;
extern const Command kFramesCommand;
extern const Command kInstallCommand;
extern const Command kUninstallCommand;
extern const Command kImportCommand;

// Writes "vistrel-tool: message" as one line on standard error; returns kFailure.
int Fail(std::string_view message);
// The same for a command line the command cannot take; returns kUsageFailure.
int UsageFailure(const Command& command, std::string_view message);

}  // namespace vistrel::tool
