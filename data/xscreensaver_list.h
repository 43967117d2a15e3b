// The programs list in xscreensaver's settings file (~/.xscreensaver): adding a saver to it and
// taking it out again while every other byte of the file stays as it was.
//
// The list is the value of the resource "programs:", one entry per "\n" escape, continued over
// lines that end in a backslash. An entry is [-] [VISUAL:] ["LABEL"] COMMAND, as xscreensaver
// reads it: a "-" disables it (it is listed but not picked at random), a visual name with a
// colon ("GL:") may come next, and a label in double quotes is the name xscreensaver's settings
// program lists it by. Where no label is given, that program names the entry after its program.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// A saver as the list names it.
struct ListedSaver {
  std::string path;   // absolute
  std::string label;  // the saver's description; empty: no label
};

// The label that names a saver of this description in the list: the description without the
// characters a label cannot hold (double quotes, backslashes, control characters) and without
// blanks around it.
std::string ListLabel(std::string_view description);

// The list's entry that starts the saver: its label in double quotes when it has one, then the
// path, quoted where the shell needs it, and "--root". An error says why a path cannot be listed.
std::expected<std::string, std::string> XscreensaverEntry(const ListedSaver& saver);

enum class ListChange { Added, AlreadyListed, Removed, NotListed };

// Whether adding also makes the saver the one xscreensaver shows ("mode: one" and "selected:"
// its index in the list), or lets it join the others (xscreensaver's mode decides).
enum class Selection { Join, Select };

struct EditedSettings {
  std::string text;
  ListChange change = ListChange::NotListed;
};

// The settings text with the saver's entry added at the end of the programs list (and the list
// added at the end of the text when there is none), or the list unchanged when it already starts
// the saver, enabled or disabled, with a label or without. With Selection::Select the resources
// "mode:" and "selected:" then name the saver (the last of each is changed where they are there;
// they are added at the end of the text where not).
std::expected<EditedSettings, std::string> AddSaverToSettings(
    std::string_view settings, const ListedSaver& saver, Selection selection = Selection::Join);
// The settings text without the entries of the programs list that start the saver. Adding a
// saver and removing it again gives back the text that was there before, byte for byte, but for a
// newline or a "\n" that adding had to put at the end of the text or of the list's last command.
std::expected<EditedSettings, std::string> RemoveSaverFromSettings(std::string_view settings,
                                                                   std::string_view saverPath);
// The entries of the programs list as xscreensaver reads them, without the blanks around them.
std::expected<std::vector<std::string>, std::string> ListedPrograms(std::string_view settings);
// The value of the last resource of this name ("mode", also as "*mode"), without the blanks
// around it; nothing when the text has none.
std::expected<std::optional<std::string>, std::string> ResourceValue(std::string_view settings,
                                                                     std::string_view name);

// The user's settings file: $HOME/.xscreensaver, or in the home directory of the password
// database when HOME is not set.
std::expected<std::string, std::string> XscreensaverSettingsPath();

enum class ListEdit { Add, Remove };
// Reads the settings file, edits its list (adding as AddSaverToSettings does, with selection;
// removing takes out every entry of the saver's path) and, when that changed it, replaces it
// atomically with the same permissions; a link is followed and its target replaced. A missing file
// is made, with a first line that says so; taking the last saver out of such a file, when nothing
// else was added to it, removes the file again. A file that cannot be read or edited, or that its
// owner may not write, is left as it was, and the error says why.
//
// Other runs of this wait for each other (a lock on the file's folder). A program that writes the
// file without that lock (xscreensaver's settings program) and changes it between the reading and
// the replacing is noticed: the file is read and edited again, so that its change stays.
// beforeReplace, when given, runs in that moment, after the edit and before the file is checked
// again, as such a program would.
std::expected<ListChange, std::string> EditSettingsFile(
    const std::string& path, ListEdit edit, const ListedSaver& saver,
    Selection selection = Selection::Join, const std::function<void()>& beforeReplace = {});

}  // namespace vistrel
