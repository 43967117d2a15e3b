/*
 * Sorts a command's arguments into options and operands in one pass, checked against the table of
 * options the command accepts. The two may be mixed freely until a bare "--", after which
 * everything is an operand. The first bad option ends the pass with an error text.
 */
#include "tools/options.h"

namespace vistrel::tool {

std::expected<ParsedArguments, std::string> ParseArguments(std::span<const std::string> args,
                                                           std::span<const OptionSpec> specs) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      parsed.operands.insert(parsed.operands.end(),
                             args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // A single dash does not make an option: "-x" is an operand.
    if (!arg.starts_with("--")) {
      parsed.operands.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Splits at the first equals sign, so "--out=a=b" gives the value "a=b". Without one, npos
    // makes the name the whole argument.
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& candidate : specs)
      if (candidate.name == name) spec = &candidate;
    if (spec == nullptr) return std::unexpected("unknown option " + std::string(name));
    GivenOption given{spec->name, {}};
    if (spec->value == OptionValue::None) {
      if (equals != std::string::npos)
        return std::unexpected(std::string(name) + " takes no value");
    } else if (equals != std::string::npos) {
      given.value = arg.substr(equals + 1);
    } else {
      if (i + 1 == args.size()) return std::unexpected(std::string(name) + " needs a value");
      // Takes the next argument whatever it looks like, so "--out --force" names a folder
      // "--force"; raising i keeps it from being read again.
      given.value = args[++i];
    }
    parsed.options.push_back(std::move(given));
  }
  return parsed;
}

}  // namespace vistrel::tool
