/*
 * Checks how a saver's command is added to, found in and taken out of the programs list of an
 * .xscreensaver file. The first tests work on strings alone: adding must be repeatable without
 * effect, and removing must undo it except for small repairs to the list's ending. The later ones
 * run the same edits through EditSettingsFile on real files, where permissions, links and things
 * that are no regular file matter. Expected texts are written out in full, because the user's
 * other settings have to survive byte for byte.
 */
#include "tools/xscreensaver_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/data/scratch_directory.h"

namespace vistrel {
namespace {

using testing::ScratchDirectory;

// No such file needs to exist, since the edits treat the path as text. It holds nothing that needs
// quotes, so kCommand can be put together without any.
const std::string kSaver = "/home/me/savers/cats.scr";
const std::string kCommand = kSaver + " -root";
// The lines this module writes: inside the list, and as its last line.
const std::string kMiddle = "\t\t" + kCommand + "\t\\n\\\n";
// Without the trailing backslash the list ends here. The cases add the line break that follows.
const std::string kLast = "\t\t" + kCommand + "\t\\n";
// The list that adding makes where there is none.
const std::string kCreated = "programs:\t\\\n" + kMiddle + "\n";

// A text that cannot be parsed is recorded as a failure and then counts as an empty list, so the
// calling test goes on.
std::vector<std::string> Listed(const std::string& text) {
  auto listed = ListedPrograms(text);
  EXPECT_TRUE(listed) << listed.error();
  return listed.value_or(std::vector<std::string>{});
}

// An empty removed stands for original. It is set where adding completes something that removing
// leaves in place, such as a missing line break at the end of the file.
struct AddCase {
  const char* name;
  std::string original;
  std::string added;
  // After adding and removing again, where that is not the original.
  std::string removed = {};
};

TEST(XscreensaverListTest, AddingPutsOneLineAtTheEndOfTheListAndRemovingTakesItOut) {
  const std::string xscreensaverLayout =
      "mode:\t\tone\nselected:\t1\n"
      "programs:\t\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
      "- GL:\t\t\t\tsuperquadrics -root\t\t    \\n\\\n";
  // One command spread over two lines, then one that ends in an escaped backslash. In the file
  // that is two backslashes before the quote, which must be taken neither for a continuation nor
  // for the end of a command.
  const std::string continued =
      "programs:\t\\\n"
      "  xmaze \\\n     -root\t\\n\\\n"
      "  '/opt/odd name/x' -text 'a\\\\' \\n\\\n";
  // A list that already ends in a continuation gets kMiddle. One that ends with its last command
  // first gets a backslash there and then kLast. A last command without \n, as in "maze -root",
  // gets that too, or both commands would run together; it stays after removal.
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
    auto added = AddSaverToSettings(c.original, kSaver);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->change, ListChange::Added);
    EXPECT_EQ(added->text, c.added);
    // The commands that were there must keep their order and wording, with the new one last.
    std::vector<std::string> listed = Listed(c.original);
    listed.push_back(kCommand);
    EXPECT_EQ(Listed(added->text), listed);

    auto again = AddSaverToSettings(added->text, kSaver);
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
  // Joining the lines keeps the blanks on both sides, one and five, so six stand before -root,
  // while blanks around a command go. The lone \n at the end of the list makes no empty command.
  EXPECT_EQ(
      Listed("programs:\t\\\n  xmaze \\\n     -root\t\\n\\\n"
             "- GL:\t'/opt/odd name/x' -text 'a\\\\' \\n\\\n\\n\\\n\ntimeout:\t1\n"),
      (std::vector<std::string>{"xmaze      -root", "- GL:\t'/opt/odd name/x' -text 'a\\\\'"}));
  // The last command counts even without a closing \n.
  EXPECT_EQ(Listed("programs: maze -root \\n qix\n"),
            (std::vector<std::string>{"maze -root", "qix"}));
  EXPECT_EQ(Listed("timeout: 1\n"), std::vector<std::string>{});
}

struct RemoveCase {
  const char* name;
  std::string original;
  std::string removed;
};

// A command is matched by the program it starts, so it counts as the saver's when disabled with
// "-", given a visual such as "GL:", quoted, or written without -root.
TEST(XscreensaverListTest, RemovingTakesOutEveryCommandOfTheSaverAndNothingElse) {
  // When the last line goes, the line before it loses its backslash, or the list would run on into
  // what follows. A list left empty in the form that adding makes goes as a whole, name included.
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
    // Such an entry also stops adding: a disabled saver is reported as listed and is not switched
    // on.
    auto added = AddSaverToSettings(c.original, kSaver);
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
  // The three near misses are a longer file name, the saver as an argument of xterm, and a comment
  // line.
  auto removed = RemoveSaverFromSettings(others, kSaver);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(removed->change, ListChange::NotListed);
  EXPECT_EQ(removed->text, others);
  auto added = AddSaverToSettings(others, kSaver);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->change, ListChange::Added);
}

TEST(XscreensaverListTest, TextsThatAreNoSettingsFileAreErrors) {
  // The length 18 is given because a plain C string would end at the NUL. The second text ends in
  // a backslash with no line break behind it, unlike the accepted list that stops after a whole
  // line.
  for (const std::string& text :
       {std::string("programs: a\0 -root", 18), std::string("timeout: 1\nprograms:\t\\")}) {
    EXPECT_FALSE(AddSaverToSettings(text, kSaver)) << text;
    EXPECT_FALSE(RemoveSaverFromSettings(text, kSaver)) << text;
    EXPECT_FALSE(ListedPrograms(text)) << text;
  }
}

TEST(XscreensaverListTest, TheCommandQuotesThePathWhereTheShellNeedsIt) {
  // Inside single quotes, $HOME and * stay plain text. A colon is quoted as well, though a shell
  // would take it bare; in the list it also sets off a visual's name. Letters outside ASCII need
  // no quotes.
  const std::vector<std::pair<std::string, std::string>> listed = {
      {"/usr/bin/vistrel.scr", "/usr/bin/vistrel.scr -root"},
      {"/home/me/My Savers/cats.scr", "'/home/me/My Savers/cats.scr' -root"},
      {"/home/me/a:b/cats.scr", "'/home/me/a:b/cats.scr' -root"},
      {"/home/me/$HOME/*.scr", "'/home/me/$HOME/*.scr' -root"},
      {"/home/me/kätzchen.scr", "/home/me/kätzchen.scr -root"},
  };
  for (const auto& [path, command] : listed) {
    EXPECT_EQ(XscreensaverCommand(path), command);
    auto added = AddSaverToSettings("", path);
    ASSERT_TRUE(added) << added.error();
    // Adding must recognise its own quoted form, or each install would add another line.
    EXPECT_EQ(AddSaverToSettings(added->text, path)->change, ListChange::AlreadyListed) << path;
  }
  // These are refused and not quoted: a relative path, a single quote, a backslash, a semicolon,
  // an ampersand and a line break.
  for (const char* path : {"savers/cats.scr", "/home/me/it's.scr", "/home/me/a\\b.scr",
                           "/home/me/a;b.scr", "/home/me/a&b.scr", "/home/me/a\nb.scr"}) {
    EXPECT_FALSE(XscreensaverCommand(path)) << path;
    EXPECT_FALSE(AddSaverToSettings("", path)) << path;
  }
}

// Permission bits without the file type, or 0 if stat fails. stat follows links, so for a link
// this is the mode of its target.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(XscreensaverListFileTest, AMissingFileIsMadeWithTheUmasksPermissions) {
  ScratchDirectory scratch;
  const std::string path = scratch.Path(".xscreensaver");
  // Removing from a missing file is no error and must not create one.
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Remove, kSaver), ListChange::NotListed);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The umask belongs to the whole process, so it is put back right after the call. With 022, the
  // usual 0666 for a new file becomes 0644.
  mode_t mask = ::umask(022);
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Add, kSaver), ListChange::Added);
  ::umask(mask);
  EXPECT_EQ(scratch.Read(".xscreensaver"), kCreated);
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(EditSettingsFile(path, ListEdit::Remove, kSaver), ListChange::Removed);
  // The file stays, empty, after its only content is removed.
  EXPECT_EQ(scratch.Read(".xscreensaver"), "");
}

TEST(XscreensaverListFileTest, TheFileKeepsItsPermissionsAndALinkStaysALink) {
  ScratchDirectory scratch;
  const std::string target = scratch.Write("dotfiles-xscreensaver", "timeout:\t1\n");
  // 0600 differs from the 0644 of a new file under the common umask, so a replacement that lost
  // the old permissions would be noticed.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string link = scratch.Path(".xscreensaver");
  std::filesystem::create_symlink(target, link);
  EXPECT_EQ(EditSettingsFile(link, ListEdit::Add, kSaver), ListChange::Added);
  // Renaming a new file over the path would have put a plain file in place of the link and left
  // the target unedited.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(scratch.Read("dotfiles-xscreensaver"), "timeout:\t1\n" + kCreated);
  EXPECT_EQ(ModeOf(target), 0600u);
}

TEST(XscreensaverListFileTest, AFileThatCannotBeReadOrUnderstoodIsLeftAsItWas) {
  ScratchDirectory scratch;
  const std::string folder = scratch.Path("folder");
  std::filesystem::create_directory(folder);
  const std::string pipe = scratch.Path("pipe");
  // With no writer, a blocking open for reading would never return, so the kind of file has to be
  // checked first.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string link = scratch.Path("dangling");
  std::filesystem::create_symlink(scratch.Path("nothing"), link);
  // 13 counts the NUL and the line break after it; without the length the string would stop at
  // "programs: a".
  const std::string binary(std::string("programs: a\0\n", 13));
  const std::string notText = scratch.Write("binary", binary);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder, "not a regular file"},
      {pipe, "not a regular file"},
      {link, "cannot follow the link"},
      {notText, "NUL byte"},
  };
  for (const auto& [path, words] : cases) {
    // Removing has to fail as well: answering "not listed" would hide that the file could not be
    // read.
    for (ListEdit edit : {ListEdit::Add, ListEdit::Remove}) {
      auto edited = EditSettingsFile(path, edit, kSaver);
      ASSERT_FALSE(edited) << path;
      EXPECT_NE(edited.error().find(words), std::string::npos) << edited.error();
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  // A write through the dangling link would have created its target.
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("nothing")));
  EXPECT_EQ(scratch.Read("binary"), binary);
}

}  // namespace
}  // namespace vistrel
