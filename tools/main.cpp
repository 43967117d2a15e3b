// vistrel-tool: the command line beside the saver.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/commands.h"

namespace vistrel::tool {

namespace {

// Main finds a command only through this table. The list in kUsage below is written by hand, so a
// new command has to go into both.
constexpr const Command* kCommands[] = {&kInspectCommand, &kMakeCommand,    &kEncodePasswordCommand,
                                        &kFramesCommand,  &kInstallCommand, &kUninstallCommand,
                                        &kImportCommand};

constexpr std::string_view kUsage =
    "usage: vistrel-tool COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  inspect FILE       describe a Vistrel executable as JSON\n"
    "  make --out FILE    write a generated saver from entry texts\n"
    "  encode-password    print the password code of the password on standard input\n"
    "  frames PICTURE     write the effect frames of a picture as .BMP files\n"
    "  install SAVER      add a saver to xscreensaver's programs list (~/.xscreensaver)\n"
    "  uninstall SAVER    take a saver out of that list again\n"
    "  import PICTURE...  make photos into .BMP pictures the saver shows\n"
    "\n"
    "vistrel-tool COMMAND --help describes a command; vistrel-tool --version prints the\n"
    "version. An option that takes a value is given as --option VALUE or --option=VALUE.\n";

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Whether --help comes before the end of the options ("--").
bool AsksForHelp(const std::vector<std::string>& args) {
  // Looks at the words alone, without knowing which are option values, so "--out --help" asks for
  // help too.
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace

// Returns kFailure so that a command can print its error and end in one statement, "return
// Fail(...)".
int Fail(std::string_view message) {
  // One line, whatever file names the message carries.
  std::string line = "vistrel-tool: " + std::string(message);
  // A file name may hold a line break: "a\nb" is shown as "a?b". The cast keeps UTF-8 bytes from
  // comparing as negative and being replaced where char is signed.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  Print(stderr, line + "\n");
  return kFailure;
}

int UsageFailure(const Command& command, std::string_view message) {
  Fail(message);
  // Prints the first line of the usage with its line break, so each command's usage must open with
  // its full synopsis on one line. Without a line break, npos + 1 wraps to 0 and nothing is
  // printed.
  Print(stderr, command.usage.substr(0, command.usage.find('\n') + 1));
  return kUsageFailure;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    // A call without a command is a mistake, so the usage goes to standard error; asked for with
    // --help it goes to standard output.
    Print(stderr, kUsage);
    return kUsageFailure;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    Print(stdout, kUsage);
    return kSuccess;
  }
  if (args[0] == "--version") {
    // VISTREL_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    Print(stdout, "vistrel-tool (Vistrel) " VISTREL_VERSION "\n");
    return kSuccess;
  }
  for (const Command* command : kCommands) {
    if (args[0] != command->name) continue;
    // The command's name is dropped so that run sees only its own arguments.
    args.erase(args.begin());
    // Answered before run is called, so the commands need no --help of their own and do no work
    // when it is given.
    if (AsksForHelp(args)) {
      Print(stdout, command->usage);
      return kSuccess;
    }
    return command->run(args);
  }
  Fail("unknown command \"" + args[0] + "\"");
  Print(stderr, kUsage);
  return kUsageFailure;
}

}  // namespace vistrel::tool

int main(int argc, char** argv) {
  return vistrel::tool::Main(argc, argv);
}
