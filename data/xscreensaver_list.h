// The programs list in xscreensaver's settings file (~/.xscreensaver): adding a saver to it and
// taking it out again while every other byte of the file stays as it was.
//
// The list is the value of the resource "programs:", one command per "\n" escape, continued over
// lines that end in a backslash; a command that starts with "-" is listed but disabled, and a
// visual name with a colon ("GL:") may come before the command.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The command that starts the saver at the absolute path saverPath from xscreensaver's list: the
// path, quoted where the shell needs it, and "-root". An error says why a path cannot be listed.
std::expected<std::string, std::string> XscreensaverCommand(std::string_view saverPath);

enum class ListChange { Added, AlreadyListed, Removed, NotListed };

struct EditedSettings {
  std::string text;
  ListChange change = ListChange::NotListed;
};

// The settings text with the saver's command added at the end of the programs list (and the list
// added at the end of the text when there is none), or the text unchanged when the list already
// starts the saver, enabled or disabled.
std::expected<EditedSettings, std::string> AddSaverToSettings(std::string_view settings,
                                                              std::string_view saverPath);
// The settings text without the commands of the programs list that start the saver. Adding a
// saver and removing it again gives back the text that was there before, byte for byte, but for a
// newline or a "\n" that adding had to put at the end of the text or of the list's last command.
std::expected<EditedSettings, std::string> RemoveSaverFromSettings(std::string_view settings,
                                                                   std::string_view saverPath);
// The commands of the programs list as xscreensaver reads them, without the blanks around them.
std::expected<std::vector<std::string>, std::string> ListedPrograms(std::string_view settings);

// The user's settings file: $HOME/.xscreensaver, or in the home directory of the password
// database when HOME is not set.
std::expected<std::string, std::string> XscreensaverSettingsPath();

enum class ListEdit { Add, Remove };
// Reads the settings file, edits its list and, when that changed it, replaces it atomically with
// the same permissions; a link is followed and its target replaced. A missing file is made, with
// a first line that says so; taking the last saver out of such a file, when nothing else was
// added to it, removes the file again. A file that cannot be read or edited, or that its owner may
// not write, is left as it was, and the error says why.
//
// Other runs of this wait for each other (a lock on the file's folder). A program that writes the
// file without that lock (xscreensaver's settings program) and changes it between the reading and
// the replacing is noticed: the file is read and edited again, so that its change stays.
// beforeReplace, when given, runs in that moment, after the edit and before the file is checked
// again, as such a program would.
std::expected<ListChange, std::string> EditSettingsFile(
    const std::string& path, ListEdit edit, std::string_view saverPath,
    const std::function<void()>& beforeReplace = {});

}  // namespace vistrel
