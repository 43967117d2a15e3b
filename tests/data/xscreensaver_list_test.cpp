/*
 * Checks the editing of the "programs:" list in xscreensaver's settings, first as text in and text
 * out, then on real files. The text tests compare the whole result, so a changed byte outside the
 * saver's own entry fails them, and they often add, add again and remove to show that the steps
 * undo or repeat cleanly. The file tests run EditSettingsFile in a scratch directory and look at
 * contents, permissions, links and error messages. Its callback runs between reading and
 * replacing, which lets a test play another program that changes the file at that moment.
 */
#include "data/xscreensaver_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"

namespace vistrel {
namespace {

using testing::ScratchDirectory;

// Removing goes by this path alone; the description matters when an entry is written.
const std::string kSaver = "/home/me/savers/cats.scr";
const ListedSaver kCats{kSaver, "Cats & Dogs"};
// The entry as adding writes it: the description as its label.
const std::string kCommand = "\"Cats & Dogs\"  " + kSaver + " --root";
// The lines this module writes: inside the list, and as its last line.
const std::string kMiddle = "\t\t" + kCommand + "\t\\n\\\n";
const std::string kLast = "\t\t" + kCommand + "\t\\n";
// The list that adding makes where there is none.
const std::string kCreated = "programs:\t\\\n" + kMiddle + "\n";
// The first line of a file that adding makes.
const std::string kMadeLine = "# Made by vistrel-tool install\n";

// An error fails the test but still gives an empty list, so the caller's comparison can go on.
std::vector<std::string> Listed(const std::string& text) {
  auto listed = ListedPrograms(text);
  EXPECT_TRUE(listed) << listed.error();
  return listed.value_or(std::vector<std::string>{});
}

// An empty removed means that the original is expected back.
struct AddCase {
  const char* name;
  std::string original;
  std::string added;
  // After adding and removing again, where that is not the original.
  std::string removed = {};
};

TEST(XscreensaverListTest, AddingPutsOneLineAtTheEndOfTheListAndRemovingTakesItOut) {
  // The last line here ends with a continuation, so the list is closed by the blank line after it.
  // A new entry therefore goes in as kMiddle, before that blank line.
  const std::string xscreensaverLayout =
      "mode:\t\tone\nselected:\t1\n"
      "programs:\t\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
      "- GL:\t\t\t\tsuperquadrics -root\t\t    \\n\\\n";
  // One command runs over two lines without ending at the line break, and another ends in a pair
  // of backslashes that must not be taken for part of the \\n after it. The new line has to go
  // behind both.
  const std::string continued =
      "programs:\t\\\n"
      "  xmaze \\\n     -root\t\\n\\\n"
      "  '/opt/odd name/x' -text 'a\\\\' \\n\\\n";
  // How the list ends decides what is added. If its last line continues, kMiddle goes in as it is.
  // If not, that line first gets a continuation and the entry follows as kLast: "programs:" alone
  // becomes "programs:\\" and then the entry. A \\n or a final newline that had to be supplied
  // stays after removal, which is why two cases give their own removed text.
  const std::vector<AddCase> cases = {
      {"no file or an empty one", "", kCreated},
      {"other settings, comments, a list only in comments",
       "# XScreenSaver Preferences File\ntimeout:\t0:10:00\n! programs: old -root \\n\n"
       "#programs:\t\\\nmode:\t\trandom\n",
       "# XScreenSaver Preferences File\ntimeout:\t0:10:00\n! programs: old -root \\n\n"
       "#programs:\t\\\nmode:\t\trandom\n" +
           kCreated},
      {"no newline at the end", "timeout:\t0:10:00", "timeout:\t0:10:00\n" + kCreated,
       "timeout:\t0:10:00\n"},
      {"the list closed by a blank line", xscreensaverLayout + "\n\npointerPollTime:\t0:00:05\n",
       xscreensaverLayout + kMiddle + "\n\npointerPollTime:\t0:00:05\n"},
      {"the list ended by its last command",
       "*programs:\t\\\n\t\tmaze --root\t\\n\\\n-\t\tpyro --root\t\\n\n\n*cycle:\t0:10:00\n",
       "*programs:\t\\\n\t\tmaze --root\t\\n\\\n-\t\tpyro --root\t\\n\\\n" + kLast +
           "\n\n*cycle:\t0:10:00\n"},
      {"commands on the line of the name", "programs: maze -root \\n qix -root \\n\n",
       "programs: maze -root \\n qix -root \\n\\\n" + kLast + "\n"},
      {"the last command without \\n", "programs:\\\n  maze -root\n",
       "programs:\\\n  maze -root\\n\\\n" + kLast + "\n", "programs:\\\n  maze -root\\n\n"},
      {"a command continued over lines, escaped backslashes", continued + "\ntimeout:\t1\n",
       continued + kMiddle + "\ntimeout:\t1\n"},
      {"an empty list", "programs:\n", "programs:\\\n" + kLast + "\n"},
      {"the file ends inside the list", "programs:\t\\\n\tmaze -root \\n\\\n",
       "programs:\t\\\n\tmaze -root \\n\\\n" + kMiddle},
      {"two lists: the later one counts", "programs: a -root \\n\n*programs:\t\\\n\tb -root\t\\n\n",
       "programs: a -root \\n\n*programs:\t\\\n\tb -root\t\\n\\\n" + kLast + "\n"},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto added = AddSaverToSettings(c.original, kCats);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->change, ListChange::Added);
    EXPECT_EQ(added->text, c.added);
    // The commands that were there keep their order and the new one comes last. Where the text had
    // no list, the expected list is just the new command.
    std::vector<std::string> listed = Listed(c.original);
    listed.push_back(kCommand);
    EXPECT_EQ(Listed(added->text), listed);

    // Installing twice must not list the saver twice or touch the text.
    auto again = AddSaverToSettings(added->text, kCats);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->change, ListChange::AlreadyListed);
    EXPECT_EQ(again->text, added->text);

    auto removed = RemoveSaverFromSettings(added->text, kSaver);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(removed->change, ListChange::Removed);
    EXPECT_EQ(removed->text, c.removed.empty() ? c.original : c.removed);
  }
}

TEST(XscreensaverListTest, ListedProgramsAreTheCommandsAsXscreensaverReadsThem) {
  // A continuation vanishes but the blanks around it stay: one before it and five after it give
  // six between xmaze and -root. Blanks at the ends of a command are dropped, an empty command is
  // left out, and a disabled mark or visual name stays part of the text.
  EXPECT_EQ(
      Listed("programs:\t\\\n  xmaze \\\n     -root\t\\n\\\n"
             "- GL:\t'/opt/odd name/x' -text 'a\\\\' \\n\\\n\\n\\\n\ntimeout:\t1\n"),
      (std::vector<std::string>{"xmaze      -root", "- GL:\t'/opt/odd name/x' -text 'a\\\\'"}));
  // The last command counts even without a closing \\n.
  EXPECT_EQ(Listed("programs: maze -root \\n qix\n"),
            (std::vector<std::string>{"maze -root", "qix"}));
  // A text without a list is no error; it has no programs.
  EXPECT_EQ(Listed("timeout: 1\n"), std::vector<std::string>{});
}

struct RemoveCase {
  const char* name;
  std::string original;
  std::string removed;
};

TEST(XscreensaverListTest, RemovingTakesOutEveryCommandOfTheSaverAndNothingElse) {
  // A command alone on its line takes the line with it. If that was the last line, the line before
  // it also loses its continuation, or the list would run on into whatever follows. On a shared
  // line just the command and its \\n go, so the blanks on both sides remain and two stand before
  // b. When no command is left, the resource goes too.
  const std::vector<RemoveCase> cases = {
      {"on a line of its own",
       "programs:\\\n  a -root \\n\\\n  " + kCommand + " \\n\\\n  b -root \\n\n",
       "programs:\\\n  a -root \\n\\\n  b -root \\n\n"},
      {"disabled, with a visual, on the last line",
       "programs:\\\n  a -root \\n\\\n-  GL: " + kCommand + " \\n\n",
       "programs:\\\n  a -root \\n\n"},
      {"quoted, on a line with others",
       "programs: a -root \\n '" + kSaver + "' -root \\n b -root \\n\n",
       "programs: a -root \\n  b -root \\n\n"},
      {"listed twice, once without \\n",
       "programs:\t\\\n\t" + kCommand + "\t\\n\\\n\ta -root\t\\n\\\n\t-" + kSaver + "\n",
       "programs:\t\\\n\ta -root\t\\n\n"},
      {"the only command of a list that adding made", "timeout:\t1\n" + kCreated, "timeout:\t1\n"},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Adding recognises the saver by the same rules as removing, whatever the quoting, options or
    // disabled mark, and then leaves the text alone.
    auto added = AddSaverToSettings(c.original, kCats);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->change, ListChange::AlreadyListed);
    EXPECT_EQ(added->text, c.original);
    auto removed = RemoveSaverFromSettings(c.original, kSaver);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(removed->change, ListChange::Removed);
    EXPECT_EQ(removed->text, c.removed);
  }

  // Other programs that merely look like the saver stay.
  const std::string others = "programs:\\\n  " + kSaver + ".old -root \\n\\\n  xterm -e " + kSaver +
                             " \\n\n# " + kCommand + "\n";
  // The whole program word has to match. A longer path, the path as an argument of xterm and a
  // mention in a comment are not the saver.
  auto removed = RemoveSaverFromSettings(others, kSaver);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(removed->change, ListChange::NotListed);
  EXPECT_EQ(removed->text, others);
  // Adding has to agree that the saver is absent, or it could not be installed next to such lines.
  auto added = AddSaverToSettings(others, kCats);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->change, ListChange::Added);
}

TEST(XscreensaverListTest, TextsThatAreNoSettingsFileAreErrors) {
  // The length 18 keeps the NUL and what follows it in the string. The second text breaks off
  // right after a backslash, with no newline to continue to. All three functions refuse both, so
  // neither is half edited.
  for (const std::string& text :
       {std::string("programs: a\0 -root", 18), std::string("timeout: 1\nprograms:\t\\")}) {
    EXPECT_FALSE(AddSaverToSettings(text, kCats)) << text;
    EXPECT_FALSE(RemoveSaverFromSettings(text, kSaver)) << text;
    EXPECT_FALSE(ListedPrograms(text)) << text;
  }
}

struct EntryCase {
  ListedSaver saver;
  std::string entry;
};

TEST(XscreensaverListTest, TheEntryLabelsTheSaverAndQuotesThePathWhereTheShellNeedsIt) {
  // A plain path stays bare, also with letters outside ASCII. A blank, a colon, $ or * puts it in
  // single quotes, so the shell passes it on unchanged. Blanks around a description are cut off,
  // and one with nothing left gives an entry without a label.
  const std::vector<EntryCase> listed = {
      {{"/usr/bin/vistrel.scr", "Vistrel"}, "\"Vistrel\"  /usr/bin/vistrel.scr --root"},
      {{"/usr/bin/vistrel.scr", ""}, "/usr/bin/vistrel.scr --root"},
      {{"/home/me/My Savers/cats.scr", "Holiday Pictures"},
       "\"Holiday Pictures\"  '/home/me/My Savers/cats.scr' --root"},
      {{"/home/me/a:b/cats.scr", "Cats"}, "\"Cats\"  '/home/me/a:b/cats.scr' --root"},
      {{"/home/me/$HOME/*.scr", " Stars "}, "\"Stars\"  '/home/me/$HOME/*.scr' --root"},
      {{"/home/me/kätzchen.scr", "Kätzchen"}, "\"Kätzchen\"  /home/me/kätzchen.scr --root"},
      // What a label cannot hold is left out of it.
      {{"/home/me/q.scr", "Say \"cheese\"\\\t!"}, "\"Say cheese!\"  /home/me/q.scr --root"},
      {{"/home/me/q.scr", "\"\""}, "/home/me/q.scr --root"},
  };
  for (const auto& [saver, entry] : listed) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(XscreensaverEntry(saver), entry);
    // The entry also goes through a list: it must read back as one command and be recognised and
    // removed by the plain path, which shows that the quoting is undone correctly.
    auto added = AddSaverToSettings("", saver);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(Listed(added->text), std::vector<std::string>{entry});
    EXPECT_EQ(AddSaverToSettings(added->text, saver)->change, ListChange::AlreadyListed);
    EXPECT_EQ(RemoveSaverFromSettings(added->text, saver.path)->change, ListChange::Removed);
  }
  // Without a label first, xscreensaver would read the part before a colon as a visual name.
  for (const char* path :
       {"savers/cats.scr", "/home/me/it's.scr", "/home/me/a\\b.scr", "/home/me/a;b.scr",
        "/home/me/a&b.scr", "/home/me/a\nb.scr", "/home/me/a:b/cats.scr"}) {
    // The description is empty, so the path with a colon is refused here, although the same path
    // with the label "Cats" is accepted above. The other paths are relative or hold a character
    // that the entry does not take even in quotes.
    const ListedSaver saver{path, ""};
    EXPECT_FALSE(XscreensaverEntry(saver)) << path;
    EXPECT_FALSE(AddSaverToSettings("", saver)) << path;
  }
}

TEST(XscreensaverListTest, LabelledEntriesAreTheSaversHoweverTheyWereWritten) {
  // As xscreensaver's settings program writes them, as a hand writes them, disabled, with a
  // visual, with options the settings program added.
  const std::vector<std::string> entries = {
      "\t\t\t  \"Holiday Pictures\"  " + kSaver + " --root",
      "\"Cats\" " + kSaver + " -root",
      "-\t\t\t  \"Cats\"  " + kSaver + " --root --fps",
      "  GL:    \"Cats\"  '" + kSaver + "' --root",
      "- GL:\"Cats\"" + kSaver + " --root",
  };
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    // The entry stands between maze and the closing blank line, so the text expected after removal
    // is the same for all the spellings.
    const std::string text = "programs:\t\\\n\t\tmaze --root\t\\n\\\n" + entry + "\t\\n\\\n\n";
    auto added = AddSaverToSettings(text, kCats);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->change, ListChange::AlreadyListed);
    auto removed = RemoveSaverFromSettings(text, kSaver);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(removed->change, ListChange::Removed);
    EXPECT_EQ(removed->text, "programs:\t\\\n\t\tmaze --root\t\\n\\\n\n");
  }
  // A label that merely names the saver, or an unclosed one, starts no saver.
  for (const std::string& entry :
       {"\"" + kSaver + "\" xmaze --root", "\"Cats " + kSaver + " --root"}) {
    // In the first text the path is the label and xmaze is the program. In the second the quote is
    // not closed, so the path is still inside the label.
    const std::string text = "programs:\t\\\n\t\t" + entry + "\t\\n\\\n\n";
    EXPECT_EQ(RemoveSaverFromSettings(text, kSaver)->change, ListChange::NotListed) << entry;
  }
}

// The test for removing uses this type too; there selected holds the text expected after the
// removal.
struct SelectCase {
  const char* name;
  std::string original;
  std::string selected;
};

TEST(XscreensaverListTest, SelectingMakesTheSaverTheOneXscreensaverShows) {
  // "selected:" counts from 0 and includes disabled entries: maze is 0, qix is 1, and a saver
  // added behind them is 2.
  const std::string list = "programs:\t\\\n\t\tmaze --root\t\\n\\\n-\t\tqix --root\t\\n\\\n\n";
  const std::string listing =
      "programs:\t\\\n\t\tmaze --root\t\\n\\\n-\t\tqix --root\t\\n\\\n" + kMiddle + "\n";
  // A resource that exists keeps its place and its spacing and gets a new value; a missing one is
  // put at the end of the file. Where mode stands twice, the last one is in effect, so the earlier
  // "*mode: blank" stays. A saver that is already listed is not moved or enabled, just selected by
  // its number.
  const std::vector<SelectCase> cases = {
      {"no file", "", kCreated + "mode:\t\tone\nselected:\t\t0\n"},
      {"the resources there, with others between",
       "mode:\t\trandom\n" + list + "selected:\t1\ntimeout:\t0:10:00\n",
       "mode:\t\tone\n" + listing + "selected:\t2\ntimeout:\t0:10:00\n"},
      {"an earlier resource is overridden: the last one changes",
       "*mode: blank\nmode:   random\n" + list + "selected:\n",
       "*mode: blank\nmode:   one\n" + listing + "selected:\t2\n"},
      {"listed already, disabled, with a label of the settings program's",
       "mode:\t\trandom\nselected:\t0\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n-\t\t\"Cats\"  " +
           kSaver + " --root\t\\n\\\n\n",
       "mode:\t\tone\nselected:\t1\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n-\t\t\"Cats\"  " +
           kSaver + " --root\t\\n\\\n\n"},
      {"no newline at the end", list + "mode:\trandom", listing + "mode:\tone\nselected:\t\t2\n"},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto selected = AddSaverToSettings(c.original, kCats, Selection::Select);
    ASSERT_TRUE(selected) << selected.error();
    EXPECT_EQ(selected->text, c.selected);
    // Selecting again must give the same text, even though the saver is now found in the list
    // instead of added.
    auto again = AddSaverToSettings(selected->text, kCats, Selection::Select);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->change, ListChange::AlreadyListed);
    EXPECT_EQ(again->text, selected->text);
    EXPECT_EQ(ResourceValue(selected->text, "mode").value(), std::optional<std::string>("one"));
  }
  // Joining leaves the mode alone.
  const std::string random = "mode:\t\trandom\n" + list;
  // Without Selection::Select the entry is added, mode stays random and no "selected:" line
  // appears.
  EXPECT_EQ(AddSaverToSettings(random, kCats)->text, "mode:\t\trandom\n" + listing);
}

// "selected:" counts the entries, so taking the saver out before the selected one moves the
// selection back to keep naming the same saver; after it, or with no selection, nothing moves.
TEST(XscreensaverListTest, TakingASaverOutKeepsTheSelectionOnTheSameSaver) {
  // The saver has number 1, between maze at 0 and qix at 2.
  const std::string entries =
      "programs:\t\\\n\t\tmaze --root\t\\n\\\n" + kMiddle + "\t\tqix --root\t\\n\\\n\n";
  const std::string without = "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n\\\n\n";
  // With 2 selected, qix is meant; once the saver is gone qix is number 1, so the value becomes 1.
  // With 0, maze keeps its number. An empty value, or 3 in a list of three, names no entry and
  // stays as it is.
  const std::vector<SelectCase> cases = {
      {"selected after it", "mode:\tone\nselected:\t2\n" + entries,
       "mode:\tone\nselected:\t1\n" + without},
      {"selected before it", "mode:\tone\nselected:\t0\n" + entries,
       "mode:\tone\nselected:\t0\n" + without},
      {"no number selected", "selected:\n" + entries, "selected:\n" + without},
      {"a number beyond the list", "selected:\t3\n" + entries, "selected:\t3\n" + without},
      {"no selection", entries, without},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto removed = RemoveSaverFromSettings(c.original, kSaver);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(removed->change, ListChange::Removed);
    EXPECT_EQ(removed->text, c.selected);
  }
}

// The permission bits without the file type, or 0 when there is no such file. stat follows links,
// so for a link it gives the mode of the target.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(XscreensaverListFileTest, AMissingFileIsMadeWithTheUmasksPermissions) {
  ScratchDirectory scratch;
  const std::string path = scratch.Path(".xscreensaver");
  // Removing from a file that does not exist is no failure and must not create one.
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Remove, kCats), ListChange::NotListed);
  EXPECT_FALSE(std::filesystem::exists(path));
  // A fixed mask makes the result the same wherever the test runs: 0666 without the bits of 022 is
  // 0644. The mask belongs to the whole process, so it is put back right after the edit.
  mode_t mask = ::umask(022);
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Add, kCats), ListChange::Added);
  ::umask(mask);
  EXPECT_EQ(scratch.Read(".xscreensaver"), kMadeLine + kCreated);
  EXPECT_EQ(ModeOf(path), 0644u);
}

// For before and after, no value and an empty string differ: no file at all, or a file with
// nothing in it.
struct GiveBackCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file
  std::vector<std::string> added;     // in this order
  std::vector<std::string> removed;   // in this order, after adding
  std::string addedByHand;            // put at the end of the file after the installs
  std::optional<std::string> after;   // nothing: no file
};

TEST(XscreensaverListFileTest, AFileMadeForTheSaversGoesWithTheLastOfThem) {
  const std::string other = "/home/me/savers/dogs.scr";
  // A file that adding made goes away with the last saver, in whatever order the two are taken
  // out. A file that was there before stays, even an empty one, and so does a made file that has
  // since gained a setting; it also keeps its first line.
  const std::vector<GiveBackCase> cases = {
      {"made for one saver", std::nullopt, {kSaver}, {kSaver}, "", std::nullopt},
      {"made for two savers", std::nullopt, {kSaver, other}, {kSaver, other}, "", std::nullopt},
      {"made for two savers, taken out the other way round",
       std::nullopt,
       {kSaver, other},
       {other, kSaver},
       "",
       std::nullopt},
      {"an empty file was there", "", {kSaver}, {kSaver}, "", ""},
      {"a setting was added by hand",
       std::nullopt,
       {kSaver},
       {kSaver},
       "timeout:\t1\n",
       kMadeLine + "timeout:\t1\n"},
  };
  for (const GiveBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string path = scratch.Path(".xscreensaver");
    // Nothing is written when before has no value, so that adding has to make the file itself.
    if (c.before) scratch.Write(".xscreensaver", *c.before);
    for (const std::string& saver : c.added)
      EXPECT_EQ(EditSettingsFile(path, ListEdit::Add, {saver, "Cats"}), ListChange::Added);
    scratch.Write(".xscreensaver", scratch.Read(".xscreensaver") + c.addedByHand);
    for (const std::string& saver : c.removed) {
      // The file must still be there before each removal, so taking out the first of two savers
      // may not delete it.
      EXPECT_TRUE(std::filesystem::exists(path));
      EXPECT_EQ(EditSettingsFile(path, ListEdit::Remove, {saver, "Cats"}), ListChange::Removed);
    }
    // Existence is checked separately because Read gives an empty string both for an empty file
    // and for a missing one.
    EXPECT_EQ(std::filesystem::exists(path), c.after.has_value());
    EXPECT_EQ(c.after ? scratch.Read(".xscreensaver") : "", c.after.value_or(""));
  }

  // A link was not made by adding, nor what it points to.
  ScratchDirectory scratch;
  // The text is exactly what adding would have made, first line included, so the link is all that
  // keeps the file from being deleted.
  const std::string target = scratch.Write("dotfiles-xscreensaver", kMadeLine + kCreated);
  const std::string link = scratch.Path(".xscreensaver");
  std::filesystem::create_symlink(target, link);
  EXPECT_EQ(EditSettingsFile(link, ListEdit::Remove, kCats), ListChange::Removed);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // The list is still taken out of the target; the first line stays.
  EXPECT_EQ(scratch.Read("dotfiles-xscreensaver"), kMadeLine);
}

TEST(XscreensaverListFileTest, TheFileKeepsItsPermissionsAndALinkStaysALink) {
  ScratchDirectory scratch;
  const std::string target = scratch.Write("dotfiles-xscreensaver", "timeout:\t1\n");
  // A file made anew under the common mask 022 would get 0644, so 0600 shows that the old mode was
  // carried over.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string link = scratch.Path(".xscreensaver");
  std::filesystem::create_symlink(target, link);
  // The edit has to reach the file behind the link. Renaming a new file onto the link itself would
  // leave a plain file there and the target unchanged.
  EXPECT_EQ(EditSettingsFile(link, ListEdit::Add, kCats), ListChange::Added);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(scratch.Read("dotfiles-xscreensaver"), "timeout:\t1\n" + kCreated);
  EXPECT_EQ(ModeOf(target), 0600u);
}

TEST(XscreensaverListFileTest, AFileThatCannotBeReadOrUnderstoodIsLeftAsItWas) {
  ScratchDirectory scratch;
  const std::string folder = scratch.Path("folder");
  std::filesystem::create_directory(folder);
  const std::string pipe = scratch.Path("pipe");
  // A pipe must be turned away before it is read: opening one for reading waits for a writer, and
  // the test would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string link = scratch.Path("dangling");
  // The link points to a name that does not exist. An edit may not create it, which is checked at
  // the end.
  std::filesystem::create_symlink(scratch.Path("nothing"), link);
  // Thirteen bytes, given as a length so that the NUL and the newline after it are kept.
  const std::string binary(std::string("programs: a\0\n", 13));
  const std::string notText = scratch.Write("binary", binary);
  // The second string is a part of the message, enough to tell the reasons apart without fixing
  // the full wording.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder, "not a regular file"},
      {pipe, "not a regular file"},
      {link, "cannot follow the link"},
      {notText, "NUL byte"},
  };
  for (const auto& [path, words] : cases) {
    for (ListEdit edit : {ListEdit::Add, ListEdit::Remove}) {
      auto edited = EditSettingsFile(path, edit, kCats);
      ASSERT_FALSE(edited) << path;
      EXPECT_NE(edited.error().find(words), std::string::npos) << edited.error();
    }
  }
  // A refused edit must also not have replaced the folder or the pipe with a regular file.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("nothing")));
  EXPECT_EQ(scratch.Read("binary"), binary);
}

TEST(XscreensaverListFileTest, AFileItsOwnerMayNotWriteIsLeftAsItWas) {
  // Whoever runs, root too: the owner's write permission decides.
  ScratchDirectory scratch;
  const std::string path = scratch.Path(".xscreensaver");
  const std::string others = "timeout:\t1\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\n";
  const std::string listing = "timeout:\t1\nprograms:\t\\\n" + kMiddle + "\n";
  // Each text is paired with the edit that would change it: adding to a list without the saver,
  // removing from one that has it. Otherwise the edit would end early with nothing to do.
  for (const auto& [text, edit] :
       {std::pair{others, ListEdit::Add}, std::pair{listing, ListEdit::Remove}}) {
    scratch.Write(".xscreensaver", text);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    auto edited = EditSettingsFile(path, edit, kCats);
    ASSERT_FALSE(edited) << text;
    EXPECT_EQ(edited.error(),
              "cannot change " + path + ": it is read-only, so it is left as it was");
    EXPECT_EQ(scratch.Read(".xscreensaver"), text);
    EXPECT_EQ(ModeOf(path), 0444u);
    // Makes the file writable again, so that the next Write can open it.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  }
  // Nothing to change is no failure.
  scratch.Write(".xscreensaver", listing);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The file is still 0444, yet both calls succeed: the write permission matters once there is
  // something to write.
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Add, kCats), ListChange::AlreadyListed);
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Remove, {"/home/me/savers/dogs.scr", ""}),
            ListChange::NotListed);
}

struct OtherWriterCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file
  ListEdit edit;
  // What another program does to the file between the reading and the replacing, once.
  std::function<void(const ScratchDirectory&)> change;
  std::string after;
};

TEST(XscreensaverListFileTest, AChangeByAnotherProgramMeanwhileStays) {
  // This text and theirs have the same length, so a check of the file's size alone would miss the
  // change.
  const std::string before = "timeout:\t0:10:00\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\n";
  const std::string listing =
      "timeout:\t0:10:00\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n" + kMiddle + "\n";
  // As xscreensaver's settings program writes it, with another timeout and another program.
  const std::string theirs = "timeout:\t0:20:00\nprograms:\t\\\n\t\trock -root\t\\n\\\n\n";
  const std::string theirsAdded =
      "timeout:\t0:20:00\nprograms:\t\\\n\t\trock -root\t\\n\\\n" + kMiddle + "\n";
  // Writing in place keeps the same file under the name, while a rename puts another one there;
  // either must be noticed, and so must a file that appears where none was. The expected text is
  // the other program's with this edit applied to it, not a mix with what was read first.
  const std::vector<OtherWriterCase> cases = {
      {"rewritten in place, at the same size", before, ListEdit::Add,
       [&](const ScratchDirectory& s) { s.Write(".xscreensaver", theirs); }, theirsAdded},
      {"replaced through a rename", before, ListEdit::Add,
       [&](const ScratchDirectory& s) {
         std::filesystem::rename(s.Write("settings.tmp", theirs), s.Path(".xscreensaver"));
       },
       theirsAdded},
      {"made where there was none", std::nullopt, ListEdit::Add,
       [&](const ScratchDirectory& s) { s.Write(".xscreensaver", theirs); }, theirsAdded},
      {"changed while the saver is taken out", listing, ListEdit::Remove,
       [&](const ScratchDirectory& s) { s.Write(".xscreensaver", theirsAdded); }, theirs},
  };
  for (const OtherWriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string path = scratch.Path(".xscreensaver");
    if (c.before) scratch.Write(".xscreensaver", *c.before);
    int calls = 0;
    // The callback changes the file on its first call and does nothing afterwards, so the second
    // attempt can succeed.
    auto edited = EditSettingsFile(path, c.edit, kCats, Selection::Join, [&] {
      if (calls++ == 0) c.change(scratch);
    });
    ASSERT_TRUE(edited) << edited.error();
    // Two calls mean that the edit noticed the change, read the file again, and found it unchanged
    // the second time.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scratch.Read(".xscreensaver"), c.after);
  }

  // A program that changes the file every time wins, and the edit says so; one that makes it
  // read-only meanwhile gets it left alone.
  ScratchDirectory scratch;
  const std::string path = scratch.Path(".xscreensaver");
  int calls = 0;
  // Each call writes a different number, so no attempt finds the file as it was read. The edit has
  // to give up with an error instead of trying forever.
  auto edited = EditSettingsFile(path, ListEdit::Add, kCats, Selection::Join, [&] {
    scratch.Write(".xscreensaver", "timeout:\t" + std::to_string(++calls) + "\n");
  });
  ASSERT_FALSE(edited);
  EXPECT_NE(edited.error().find("was changed by another program"), std::string::npos)
      << edited.error();
  // The file holds the number of the last call, so the other program's latest text was not
  // overwritten.
  EXPECT_EQ(scratch.Read(".xscreensaver"), "timeout:\t" + std::to_string(calls) + "\n");

  scratch.Write(".xscreensaver", before);
  // Here the contents stay the same and just the permission changes after the reading, so the
  // permission has to be looked at again before the file is replaced.
  edited = EditSettingsFile(path, ListEdit::Add, kCats, Selection::Join,
                            [&] { ::chmod(path.c_str(), 0444); });
  ASSERT_FALSE(edited);
  EXPECT_NE(edited.error().find("read-only"), std::string::npos) << edited.error();
  EXPECT_EQ(scratch.Read(".xscreensaver"), before);
}

}  // namespace
}  // namespace vistrel
