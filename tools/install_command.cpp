// vistrel-tool install and uninstall: a saver in the user's xscreensaver programs list.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "data/xscreensaver_list.h"
#include "tools/commands.h"

namespace vistrel::tool {

namespace {

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

int Edit(const Command& command, ListEdit edit, std::span<const std::string> args) {
  if (args.size() != 1 || args[0].empty())
    return UsageFailure(command, std::string(command.name) + " takes one SAVER");
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(args[0], error);
  if (error) return Fail("cannot find " + args[0] + ": " + error.message());
  const std::string saver = absolute.lexically_normal().string();
  if (edit == ListEdit::Add) {
    if (!std::filesystem::is_regular_file(saver, error) || ::access(saver.c_str(), X_OK) != 0)
      return Fail(saver + " is not an executable file");
  }
  auto settings = XscreensaverSettingsPath();
  if (!settings) return Fail(settings.error());
  auto change = EditSettingsFile(*settings, edit, saver);
  if (!change) return Fail(change.error());
  switch (*change) {
    case ListChange::Added:
      PrintLine(*settings + ": added " + *XscreensaverCommand(saver));
      break;
    case ListChange::AlreadyListed:
      PrintLine(*settings + ": already lists " + saver);
      break;
    case ListChange::Removed:
      PrintLine(*settings + ": took out " + saver);
      break;
    case ListChange::NotListed:
      PrintLine(*settings + ": does not list " + saver);
      break;
  }
  return kSuccess;
}

int RunInstall(std::span<const std::string> args) {
  return Edit(kInstallCommand, ListEdit::Add, args);
}

int RunUninstall(std::span<const std::string> args) {
  return Edit(kUninstallCommand, ListEdit::Remove, args);
}

}  // namespace

const Command kInstallCommand = {
    "install",
    "usage: vistrel-tool install SAVER\n"
    "\n"
    "Adds the saver SAVER (the maker vistrel.scr or a saver made with it) at the end of the\n"
    "programs list in xscreensaver's settings file, ~/.xscreensaver, as \"SAVER -root\" with\n"
    "SAVER's absolute path. The rest of the file stays as it was; a missing file or list is\n"
    "made. A saver that the list names already, enabled or not, is not added again.\n"
    "A file that cannot be read or understood, or is read-only, is left as it was (exit\n"
    "code 1).\n"
    "xscreensaver reads the changed file by itself.\n",
    RunInstall,
};

const Command kUninstallCommand = {
    "uninstall",
    "usage: vistrel-tool uninstall SAVER\n"
    "\n"
    "Takes every command that starts the saver SAVER (by its absolute path) out of the\n"
    "programs list in ~/.xscreensaver, enabled or not, and leaves the rest of the file as it\n"
    "was. A file that install made and that holds nothing else any more is removed.\n"
    "SAVER itself need not exist any more.\n",
    RunUninstall,
};

}  // namespace vistrel::tool
