// vistrel-tool install and uninstall: a saver in the user's xscreensaver programs list.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "data/saver_file_layout.h"
#include "data/xscreensaver_list.h"
#include "tools/commands.h"
#include "tools/options.h"

namespace vistrel::tool {

namespace {

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Only install knows --select. Uninstall hands Edit an empty table, so ParseArguments rejects the
// option there as unknown.
constexpr OptionSpec kInstallOptions[] = {{"--select"}};

// The label of the saver in the list: its description, when it is a Vistrel saver that has one.
std::string Label(const std::string& saver) {
  // A file without a Vistrel layout is no error here: it gets an empty label, so other executables
  // can be listed too. A description that cannot be read is likewise treated as an empty one.
  auto layout = ReadLayoutOffsets(saver);
  if (!layout) return {};
  return ListLabel(ReadDescription(saver, *layout).value_or(""));
}

// The shared body of install and uninstall: it checks the operand, makes its path absolute, edits
// the settings file and prints what changed. The command is passed along for the usage line, the
// edit for the steps that differ.
int Edit(const Command& command, ListEdit edit, std::span<const std::string> args,
         std::span<const OptionSpec> specs) {
  auto parsed = ParseArguments(args, specs);
  if (!parsed) return UsageFailure(command, parsed.error());
  const std::vector<std::string>& operands = parsed->operands;
  if (operands.size() != 1 || operands[0].empty())
    return UsageFailure(command, std::string(command.name) + " takes one SAVER");
  // Any given option means Select, which holds while --select is the only one in the tables; a
  // second option would have to be told apart by name. Uninstall accepts none and so passes Join.
  const Selection selection = parsed->options.empty() ? Selection::Join : Selection::Select;
  std::error_code error;
  // Works on the path alone and does not need the file to exist, so a saver that was deleted can
  // still be taken out of the list.
  std::filesystem::path absolute = std::filesystem::absolute(operands[0], error);
  if (error) return Fail("cannot find " + operands[0] + ": " + error.message());
  // Dots are resolved in the text without following links: in /home/u, "./bin/../x.scr" becomes
  // "/home/u/x.scr". Both commands go through this line, so they look for the same spelling.
  ListedSaver saver{absolute.lexically_normal().string(), {}};
  if (edit == ListEdit::Add) {
    // Both tests are needed, since a folder can pass the X_OK test as well: there the bit means
    // that it may be searched.
    if (!std::filesystem::is_regular_file(saver.path, error) ||
        ::access(saver.path.c_str(), X_OK) != 0)
      return Fail(saver.path + " is not an executable file");
    saver.label = Label(saver.path);
  }
  auto settings = XscreensaverSettingsPath();
  if (!settings) return Fail(settings.error());
  auto change = EditSettingsFile(*settings, edit, saver, selection);
  if (!change) return Fail(change.error());
  // Stays empty for uninstall, whose selection is Join, so the two removal messages do without it.
  const std::string shown =
      selection == Selection::Select ? "; xscreensaver shows it (mode one)" : "";
  // All four outcomes count as success, so repeating a command ends with exit code 0 and a line
  // saying that nothing was to be done.
  switch (*change) {
    case ListChange::Added:
      PrintLine(*settings + ": added " + *XscreensaverEntry(saver) + shown);
      break;
    case ListChange::AlreadyListed:
      PrintLine(*settings + ": already lists " + saver.path + shown);
      break;
    case ListChange::Removed:
      PrintLine(*settings + ": took out " + saver.path);
      break;
    case ListChange::NotListed:
      PrintLine(*settings + ": does not list " + saver.path);
      break;
  }
  return kSuccess;
}

int RunInstall(std::span<const std::string> args) {
  return Edit(kInstallCommand, ListEdit::Add, args, kInstallOptions);
}

int RunUninstall(std::span<const std::string> args) {
  return Edit(kUninstallCommand, ListEdit::Remove, args, {});
}

}  // namespace

const Command kInstallCommand = {
    "install",
    "usage: vistrel-tool install [--select] SAVER\n"
    "\n"
    "Adds the saver SAVER (the maker vistrel.scr or a saver made with it) at the end of the\n"
    "programs list in xscreensaver's settings file, ~/.xscreensaver, as\n"
    "  \"DESCRIPTION\"  SAVER --root\n"
    "with SAVER's absolute path: xscreensaver's settings program lists it by its description.\n"
    "The rest of the file stays as it was; a missing file or list is made. A saver that the\n"
    "list names already, enabled or not, labelled or not, is not added again.\n"
    "xscreensaver picks a saver of the list at random (its mode \"random\"); with --select it\n"
    "shows this one only (mode \"one\", \"selected:\" the saver's place in the list).\n"
    "A file that cannot be read or understood, or is read-only, is left as it was (exit\n"
    "code 1).\n"
    "xscreensaver reads the changed file by itself.\n",
    RunInstall,
};

const Command kUninstallCommand = {
    "uninstall",
    "usage: vistrel-tool uninstall SAVER\n"
    "\n"
    "Takes every entry that starts the saver SAVER (by its absolute path) out of the\n"
    "programs list in ~/.xscreensaver, enabled or not, labelled or not (also as xscreensaver's\n"
    "settings program writes them), and leaves the rest of the file as it\n"
    "was. A file that install made and that holds nothing else any more is removed.\n"
    "SAVER itself need not exist any more.\n",
    RunUninstall,
};

}  // namespace vistrel::tool
