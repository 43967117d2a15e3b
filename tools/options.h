// The options and operands of a command's arguments, read alike for every command: an option
// that takes a value is given as "--name VALUE" or as "--name=VALUE", one that takes none as
// "--name"; every other argument, and every argument after "--", is an operand.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::tool {

enum class OptionValue { None, Required };

struct OptionSpec {
  std::string_view name;  // with its "--"
  OptionValue value = OptionValue::None;
};

struct GivenOption {
  std::string_view name;  // as the table of options names it
  std::string value;      // empty for an option that takes none
};

struct ParsedArguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
};

// The arguments read with the command's options; the error names an unknown option, a missing
// value, or a value given to an option that takes none.
std::expected<ParsedArguments, std::string> ParseArguments(std::span<const std::string> args,
                                                           std::span<const OptionSpec> specs);

}  // namespace vistrel::tool
