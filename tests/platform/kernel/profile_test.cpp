/*
 * Tests the Windows-style profile functions that read and write INI files, mostly by comparing the
 * whole file after a write with the exact expected bytes. The fixture points the Windows directory
 * at a scratch folder, so a bare file name such as CONTROL.INI lands there. Typical tests put a
 * text in place, go through the public functions and look at the value, the bytes or the list of
 * files left behind. Later tests turn to permissions, links, special files and several processes
 * writing at once, and the last one replays stored fuzzer inputs.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/kernel/profile_round_trip.h"
#include "tests/platform/kernel/scoped_environment.h"

namespace {

using namespace win;
using vistrel::testing::ScratchDirectory;
using vistrel_test::ReadText;
using vistrel_test::ScopedEnvironment;
using vistrel_test::WriteText;

// Every test has a Windows directory of its own.
class ProfileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return scratch_.Path(name); }
  // Writes the bytes directly, not through the profile functions, so a test controls line ends and
  // blanks exactly.
  void Put(const std::string& content, const std::string& name = "CONTROL.INI") {
    WriteText(PathOf(name), content);
  }
  std::string Text(const std::string& name = "CONTROL.INI") const { return ReadText(PathOf(name)); }
  // The default is a text that no test stores as a value, so it tells a missing key from an empty
  // one. The length check holds for values shorter than the buffer and for cut ones alike.
  std::string Get(const char* section, const char* key, const char* file = "CONTROL.INI") {
    char buffer[144];
    DWORD n = GetPrivateProfileString(section, key, "Not Found", buffer, sizeof buffer, file);
    EXPECT_EQ(n, std::string(buffer).size());
    return buffer;
  }
  // Passes nulls through: a null value deletes the key and a null key the section.
  bool Write(const char* section, const char* key, const char* value,
             const char* file = "CONTROL.INI") {
    return WritePrivateProfileString(section, key, value, file) == TRUE;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Root())) {
      names.push_back(entry.path().filename());
    }
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::ranges::sort(names);
    return names;
  }

  // Must be declared before the environment member, whose initializer uses its root. Destruction
  // runs the other way round, so the variable is restored before the folder goes.
  ScratchDirectory scratch_;
  ScopedEnvironment windowsDirectory_{"VISTREL_WINDOWS_DIR", scratch_.Root()};
};

TEST_F(ProfileTest, SectionsKeysAndFileNamesMatchWithoutRegardToCase) {
  Put("[Screen Saver.Fish]\nimage1=a.bmp\nPWProtected=1\n");
  // The last three rows are near misses, each short by one or more final characters, to show that
  // a prefix does not match.
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"CONTROL.INI", "Screen Saver.Fish", "image1", "a.bmp"},
      {"control.ini", "SCREEN SAVER.FISH", "IMAGE1", "a.bmp"},
      {"Control.Ini", "screen saver.fish", "pwprotected", "1"},
      {"CONTROL.INI", "Screen Saver.Fis", "image1", "Not Found"},
      {"CONTROL.INI", "Screen Saver.Fish", "image", "Not Found"},
      {"CONTROL.IN", "Screen Saver.Fish", "image1", "Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " [" + c.section + "] " + c.key);
    EXPECT_EQ(Get(c.section, c.key, c.file), c.expected);
  }
}

TEST_F(ProfileTest, WritesFindTheExistingFileWhateverTheCaseOfItsName) {
  Put("[ScreenSaver]\nPassword=old\n", "control.ini");
  ASSERT_TRUE(Write("Screensaver", "password", "new", "CONTROL.INI"));
  ASSERT_TRUE(Write("Screensaver", "Other", "x", "Control.ini"));
  // The existing file and the section header keep their spelling, but the replaced key line takes
  // the key as the caller wrote it: Password became password.
  EXPECT_EQ(Text("control.ini"), "[ScreenSaver]\npassword=new\nOther=x\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"control.ini"});
}

TEST_F(ProfileTest, ANewFileGetsTheNameAsGiven) {
  ASSERT_TRUE(Write("MCIAVI", "DefaultVideo", "WIndow", "Win.Ini"));
  EXPECT_EQ(Text("Win.Ini"), "[MCIAVI]\nDefaultVideo=WIndow\n");
  EXPECT_EQ(Get("mciavi", "defaultvideo", "WIN.INI"), "WIndow");
}

TEST_F(ProfileTest, BlanksAroundNamesKeysAndValuesAreTrimmed) {
  Put("[  Spaced  ]\n  key one  =  value one  \n\tkey2\t=\tv2\t\nempty=   \n[\tTabbed\t]\nk=v\n");
  // Blanks count neither in the file nor in the caller's section and key, while the one inside
  // "key one" stays. An empty value is found and gives an empty text, not the default.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Spaced", "key one", "value one"},
      {"  Spaced ", " key one ", "value one"},
      {"spaced", "KEY2", "v2"},
      {"Spaced", "empty", ""},
      {"Tabbed", "k", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key), c.expected);
  }
}

TEST_F(ProfileTest, TheFirstMatchingSectionAndKeyWin) {
  Put("[A]\nk=first\nk=second\n[a]\nk=third\nonly=later\n");
  EXPECT_EQ(Get("A", "k"), "first");
  // A read stops at the first section of that name, so a key that stands only in the second [a] is
  // not found.
  EXPECT_EQ(Get("A", "only"), "Not Found");
  ASSERT_TRUE(Write("a", "K", "new"));
  EXPECT_EQ(Text(), "[A]\nK=new\nk=second\n[a]\nk=third\nonly=later\n");
}

TEST_F(ProfileTest, LinesTheFunctionsDoNotUnderstandAreKeptOnWrites) {
  const std::string longLine(100000, 'x');
  // The explicit length is needed because the fourth byte is zero and would end a plain literal.
  // The line contains an equals sign, so it counts as a key line.
  const std::string binary("\x01\xff\x7f\x00=\x80", 6);
  const std::string before =
      "text before any section\n"
      "key=not in a section\n"
      "[Section]\n"
      "; a comment with key=value\n"
      "no equals sign here\n"
      "key=old\n" +
      binary + "\n" + longLine +
      "\n"
      "\n"
      "   \n"
      "[Other]\n"
      "a=1\n";
  Put(before);
  ASSERT_TRUE(Write("Section", "key", "new"));
  ASSERT_TRUE(Write("Section", "added", "2"));
  ASSERT_TRUE(Write("Third", "b", "3"));
  std::string expected = before;
  expected.replace(expected.find("key=old"), 7, "key=new");
  // The binary line is the last one in [Section] with an equals sign, so the added key goes right
  // behind it, ahead of the long line and the blank ones.
  expected.replace(expected.find(binary) + binary.size() + 1, 0, "added=2\n");
  // A section that is not in the file yet goes to its end.
  expected += "[Third]\nb=3\n";
  EXPECT_EQ(Text(), expected);
}

TEST_F(ProfileTest, ANewKeyGoesAfterTheLastKeyOfItsSection) {
  struct Case {
    // Comments and empty lines after the last key stay behind the new one, and a section without
    // keys takes it right under its header. A last line without a line end gets one first, so that
    // the new line does not run into it.
    const char* before;
    const char* after;
  } cases[] = {
      {"[S]\na=1\n\n; end of S\n[T]\n", "[S]\na=1\nnew=v\n\n; end of S\n[T]\n"},
      {"[S]\n; only a comment\n[T]\n", "[S]\nnew=v\n; only a comment\n[T]\n"},
      {"[S]\na=1", "[S]\na=1\nnew=v\n"},
      {"[S]", "[S]\nnew=v\n"},
      {"[T]\nb=2", "[T]\nb=2\n[S]\nnew=v\n"},
      {"", "[S]\nnew=v\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Put(c.before);
    ASSERT_TRUE(Write("S", "new", "v"));
    EXPECT_EQ(Text(), c.after);
  }
}

// A byte-order mark at the start is read as nothing; CR, LF, CR LF and LF CR each end a line.
// Writes keep every other byte, and added lines take the file's first line end.
TEST_F(ProfileTest, EveryLineEndAndAByteOrderMarkAreReadAndKept) {
  struct Case {
    const char* name;
    std::string before;
    // The text after all three writes below: a replaced key, a key added to an existing section,
    // and a new section. The replaced line keeps its own line end. In the mixed rows b=3 ends in
    // CR LF instead of the file's first line end: a lone CR before the following LF, or a lone LF
    // before the following CR, would merge with it into one line end and swallow the empty line.
    std::string after;
  } cases[] = {
      {"CR LF", "[S]\r\na=1\r\n", "[S]\r\na=2\r\nb=3\r\n[New]\r\nc=4\r\n"},
      {"LF", "[S]\na=1\n", "[S]\na=2\nb=3\n[New]\nc=4\n"},
      {"CR LF, last line without one", "[S]\r\na=1", "[S]\r\na=2\r\nb=3\r\n[New]\r\nc=4\r\n"},
      {"CR", "[S]\ra=1\r", "[S]\ra=2\rb=3\r[New]\rc=4\r"},
      {"LF CR", "[S]\n\ra=1\n\r", "[S]\n\ra=2\n\rb=3\n\r[New]\n\rc=4\n\r"},
      {"byte-order mark", "\xEF\xBB\xBF[S]\na=1\n", "\xEF\xBB\xBF[S]\na=2\nb=3\n[New]\nc=4\n"},
      {"byte-order mark and CR", "\xEF\xBB\xBF[S]\ra=1", "\xEF\xBB\xBF[S]\ra=2\rb=3\r[New]\rc=4\r"},
      {"only a byte-order mark", "\xEF\xBB\xBF", "\xEF\xBB\xBF[S]\na=2\nb=3\n[New]\nc=4\n"},
      // An added line end never joins the next one into one: the empty lines stay.
      {"mixed, CR first", "[S]\ra=1\n\n[T]\r\n", "[S]\ra=2\nb=3\r\n\n[T]\r\n[New]\rc=4\r"},
      {"mixed, LF first", "[S]\na=1\r\n\r[T]\n", "[S]\na=2\r\nb=3\r\n\r[T]\n[New]\nc=4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.before);
    // The row with nothing but a byte-order mark has no a=1, so its first read gives the default.
    EXPECT_EQ(Get("S", "a"), c.before.find("a=1") == std::string::npos ? "Not Found" : "1");
    ASSERT_TRUE(Write("S", "a", "2"));
    ASSERT_TRUE(Write("S", "b", "3"));
    ASSERT_TRUE(Write("New", "c", "4"));
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(Get("S", "a"), "2");
    EXPECT_EQ(Get("S", "b"), "3");
  }
}

TEST_F(ProfileTest, ANullValueDeletesTheKeyAndANullKeyTheSection) {
  // Holds a key twice in one section under different case, and the section itself twice under
  // different case.
  const std::string before =
      "[S]\nimage1=a\n; note\nimage2=b\nIMAGE2=dup\n[T]\nx=1\n[s]\nimage2=c\n";
  struct Case {
    const char* section;
    const char* key;
    // Deleting a key removes each of its lines from the first matching section only, so image2=c
    // in the later [s] survives. Deleting a section removes each section of that name with its
    // comments: [S] and [s] both go.
    std::string after;
  } cases[] = {
      {"S", "image2", "[S]\nimage1=a\n; note\n[T]\nx=1\n[s]\nimage2=c\n"},
      {"S", "image9", before},
      {"Missing", "image1", before},
      {"s", nullptr, "[T]\nx=1\n"},
      {"T", nullptr, "[S]\nimage1=a\n; note\nimage2=b\nIMAGE2=dup\n[s]\nimage2=c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + (c.key ? c.key : "(null)"));
    Put(before);
    ASSERT_TRUE(Write(c.section, c.key, nullptr));
    EXPECT_EQ(Text(), c.after);
  }
  Put(before);
  ASSERT_TRUE(Write("S", "image2", nullptr));
  // Although image2=c is still in the file, it stands in the second section of that name, where
  // reads do not look.
  EXPECT_EQ(Get("S", "image2"), "Not Found");
  EXPECT_EQ(Get("S", "image1"), "a");
}

TEST_F(ProfileTest, AllNullIsAFlushThatTouchesNothing) {
  EXPECT_TRUE(Write(nullptr, nullptr, nullptr));
  // Only a call with all three null is a flush; a null section with a key is refused.
  EXPECT_FALSE(Write(nullptr, "key", "value"));
  EXPECT_TRUE(Files().empty());
}

TEST_F(ProfileTest, DeletingWhatIsNotThereCreatesNoFile) {
  ASSERT_TRUE(Write("S", "k", nullptr));
  ASSERT_TRUE(Write("S", nullptr, nullptr));
  EXPECT_FALSE(std::filesystem::exists(PathOf("CONTROL.INI")));
}

TEST_F(ProfileTest, MissingFilesSectionsAndKeysGiveTheDefault) {
  EXPECT_EQ(Get("S", "k", "NOFILE.INI"), "Not Found");
  Put("[S]\nk=v\n");
  EXPECT_EQ(Get("T", "k"), "Not Found");
  EXPECT_EQ(Get("S", "j"), "Not Found");
  char buffer[8] = "garbage";
  // A null default acts as an empty text, which still replaces the old buffer content.
  EXPECT_EQ(GetPrivateProfileString("S", "j", nullptr, buffer, sizeof buffer, "CONTROL.INI"), 0u);
  EXPECT_STREQ(buffer, "");
  // A null section or key lists no names here; the read answers with the default.
  EXPECT_EQ(Get(nullptr, "k"), "Not Found");
  EXPECT_EQ(Get("S", nullptr), "Not Found");
}

TEST_F(ProfileTest, ValuesAreCutToTheBuffer) {
  const std::string value(200, 'v');
  Put("[S]\nk=" + value + "\n");
  char buffer[144];
  // A buffer of 144 holds 143 characters and the terminator, and the result is the count of
  // characters copied.
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 144, "CONTROL.INI"), 143u);
  EXPECT_EQ(std::string(buffer), value.substr(0, 143));
  // The default is cut by the same rule as a stored value: 41 bytes give 40 characters.
  EXPECT_EQ(GetPrivateProfileString("S", "missing", value.c_str(), buffer, 41, "CONTROL.INI"), 40u);
  EXPECT_EQ(std::string(buffer), value.substr(0, 40));
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 1, "CONTROL.INI"), 0u);
  EXPECT_STREQ(buffer, "");
  // A marker: with a size of zero or less there is no room even for a terminator, so the buffer
  // must not be touched.
  buffer[0] = 'x';
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 0, "CONTROL.INI"), 0u);
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, -5, "CONTROL.INI"), 0u);
  EXPECT_EQ(buffer[0], 'x');
}

TEST_F(ProfileTest, IntegersAreTheLeadingDigitsOfTheValue) {
  Put("[S]\none=1\ntwo=2\nletters=x1\nempty=\nmixed=  42abc  "
      "\nminus=-5\nhuge=99999999999999999999\n"
      "zero=007\n");
  // The default counts only when the key is missing; a key whose value starts with no digit gives
  // 0, as letters, empty and minus do. Digits are read up to the first other character, so 42abc
  // gives 42, and a number too large stops at 2147483647.
  struct Case {
    const char* key;
    int defaultValue;
    UINT expected;
  } cases[] = {
      {"one", 5, 1},     {"two", 5, 2},     {"letters", 5, 0},        {"empty", 5, 0},
      {"mixed", 5, 42},  {"minus", 5, 0},   {"huge", 5, 2147483647u}, {"zero", 5, 7},
      {"missing", 5, 5}, {"missing", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("S", c.key, c.defaultValue, "CONTROL.INI"), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileInt("S", "one", 3, "MISSING.INI"), 3u);
}

TEST_F(ProfileTest, WritesThatWouldNotReadBackAreRefused) {
  Put("[S]\nk=v\n");
  // Each row would change its meaning in the file. A line break splits the line, a key is read
  // only up to its first equals sign, a leading bracket or semicolon makes a header or a comment,
  // and a closing bracket ends the section name early. An empty or blank key has no name left
  // after trimming.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"S", "k", "two\nlines"},  {"S", "k", "cr\r"}, {"S", "a=b", "v"},
      {"S", "[k", "v"},          {"S", ";k", "v"},   {"S", "", "v"},
      {"S", "  ", "v"},          {"S]x", "k", "v"},  {"S\n", "k", "v"},
      {"S", "line\nbreak", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
    EXPECT_FALSE(Write(c.section, c.key, c.value));
  }
  EXPECT_EQ(Text(), "[S]\nk=v\n");
}

TEST_F(ProfileTest, WritesReplaceTheFileAndKeepItsPermissions) {
  Put("[S]\nk=v\n");
  // New profiles get 0600, so 0640 after the write can only have been carried over from the old
  // file.
  ASSERT_EQ(::chmod(PathOf("CONTROL.INI").c_str(), 0640), 0);
  struct stat before;
  ASSERT_EQ(::stat(PathOf("CONTROL.INI").c_str(), &before), 0);
  ASSERT_TRUE(Write("S", "k", "w"));
  struct stat after;
  ASSERT_EQ(::stat(PathOf("CONTROL.INI").c_str(), &after), 0);
  // The replacement exists beside the old file until the rename, so the two cannot share an inode
  // number.
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not renamed over";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(Files(), std::vector<std::string>{"CONTROL.INI"}) << "a temporary file was left behind";
}

// A write that cannot happen says why and changes nothing. A file without its owner's write
// permission is not written even where the system would allow it (as root).
TEST_F(ProfileTest, AWriteThatCannotHappenSaysWhyAndChangesNothing) {
  struct Case {
    const char* name;
    void (*prepare)(const ScratchDirectory&);
    std::string windowsDirectory;  // under the scratch directory
    // The errno value that WritePrivateProfileKeys should return; 0 means the write succeeds.
    int error;
  } cases[] = {
      {"read-only file",
       [](const ScratchDirectory& s) {
         WriteText(s.Path("CONTROL.INI"), "[S]\nk=v\n");
         ::chmod(s.Path("CONTROL.INI").c_str(), 0444);
       },
       "", EACCES},
      {"a folder named CONTROL.INI",
       [](const ScratchDirectory& s) { std::filesystem::create_directory(s.Path("CONTROL.INI")); },
       "", EISDIR},
      {"a Windows directory below a file",
       [](const ScratchDirectory& s) { WriteText(s.Path("file"), ""); }, "file/windows", ENOTDIR},
      {"read-only folder",
       [](const ScratchDirectory& s) {
         // The file has to be there before the folder loses its write permission. Root passes over
         // folder permissions, so the last row expects success for that user and EACCES for
         // others.
         WriteText(s.Path("ro/CONTROL.INI"), "");
         ::chmod(s.Path("ro").c_str(), 0555);
       },
       "ro", ::geteuid() == 0 ? 0 : EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    std::filesystem::create_directory(scratch.Path("ro"));
    c.prepare(scratch);
    std::string windows =
        c.windowsDirectory.empty() ? scratch.Root() : scratch.Path(c.windowsDirectory);
    ScopedEnvironment directory("VISTREL_WINDOWS_DIR", windows);
    std::string profile = windows + "/CONTROL.INI";
    // Gives a text even when the profile is missing or is a folder, so that before and after can
    // be compared in each case.
    auto content = [&] {
      return std::filesystem::is_regular_file(profile) ? ReadText(profile) : "(no file)";
    };
    std::string before = content();
    PROFILEKEY keys[] = {{"k", "w"}, {"j", nullptr}};
    // The same obstacle is met through both functions: this one returns the error value, while
    // Write reports only success or failure.
    EXPECT_EQ(WritePrivateProfileKeys("S", keys, "CONTROL.INI"), c.error);
    EXPECT_EQ(Write("S", "k", "w"), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(content(), before);
    }
    ::chmod(scratch.Path("ro").c_str(), 0700);
  }
}

// Writers lock the folder, not a file of their own: nothing but the profiles is left beside them.
TEST_F(ProfileTest, WritesLeaveNothingButTheProfileBehind) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* file;
  } cases[] = {
      {"S", "k", "v", "CONTROL.INI"},         {"S", "k", "w", "control.ini"},
      {"S", "j", nullptr, "CONTROL.INI"},     {"S", "k", nullptr, "CONTROL.INI"},
      {"T", nullptr, nullptr, "Control.Ini"}, {"MCIAVI", "DefaultVideo", "WIndow", "WIN.INI"},
  };
  // The rows build on each other in one folder: the first creates the file, the second reaches it
  // under another case, and the later ones delete from it, once a key and once a section that are
  // not there.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + (c.key ? c.key : "(null)"));
    EXPECT_TRUE(Write(c.section, c.key, c.value, c.file));
  }
  PROFILEKEY keys[] = {{"a", "1"}, {"b", nullptr}};
  EXPECT_EQ(WritePrivateProfileKeys("S", keys, "CONTROL.INI"), 0);
  // No control.ini or Control.Ini of its own, since those names led to the existing CONTROL.INI.
  EXPECT_EQ(Files(), (std::vector<std::string>{"CONTROL.INI", "WIN.INI"}));
}

TEST_F(ProfileTest, TheWindowsDirectoryIsCreatedPrivateOnTheFirstWrite) {
  // Three levels that do not exist yet, to show that each created folder gets the private mode and
  // not just the last.
  std::string nested = scratch_.Path("a/b/windows");
  ScopedEnvironment windows("VISTREL_WINDOWS_DIR", nested);
  // Reading must not create the directory; only the write below may.
  EXPECT_EQ(Get("S", "k"), "Not Found");
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("a")));
  ASSERT_TRUE(Write("S", "k", "v"));
  for (const std::string& dir : {scratch_.Path("a"), scratch_.Path("a/b"), nested}) {
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  struct stat file;
  ASSERT_EQ(::stat((nested + "/CONTROL.INI").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(ProfileTest, ANameWithADirectoryIsUsedAsItIs) {
  std::string path = scratch_.Path("elsewhere.ini");
  ASSERT_TRUE(Write("S", "k", "v", path.c_str()));
  EXPECT_EQ(ReadText(path), "[S]\nk=v\n");
  EXPECT_EQ(Get("S", "k", path.c_str()), "v");
  // The lookup that ignores case is not applied to a name with a directory: a different spelling
  // is a different file here.
  EXPECT_EQ(Get("S", "k", (scratch_.Path("ELSEWHERE.INI")).c_str()), "Not Found");
}

TEST_F(ProfileTest, AProfileThatIsALinkIsWrittenWhereItPoints) {
  WriteText(scratch_.Path("real.ini"), "[S]\nk=v\n");
  // A relative link, resolved from the folder it lies in.
  ASSERT_EQ(::symlink("real.ini", PathOf("CONTROL.INI").c_str()), 0);
  ASSERT_TRUE(Write("S", "k", "w"));
  // Renaming a new file over the link's own name would have turned it into a regular file and left
  // real.ini with the old text.
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("CONTROL.INI")));
  EXPECT_EQ(ReadText(scratch_.Path("real.ini")), "[S]\nk=w\n");
}

TEST_F(ProfileTest, AProfileThatIsNoRegularFileReadsAsMissingAndIsNotWritten) {
  // Three kinds that an ordinary open and read would handle badly: a FIFO can block until a writer
  // comes, /dev/zero has no end, and a folder has no bytes to read.
  ASSERT_EQ(::mkfifo(PathOf("CONTROL.INI").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", PathOf("WIN.INI").c_str()), 0);
  std::filesystem::create_directory(PathOf("SYSTEM.INI"));
  for (const char* file : {"CONTROL.INI", "WIN.INI", "SYSTEM.INI"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Get("S", "k", file), "Not Found");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 9, file), 9u);
    EXPECT_FALSE(Write("S", "k", "v", file));
  }
  // A write that replaced the name by renaming over it would have left a regular file here.
  EXPECT_TRUE(std::filesystem::is_fifo(PathOf("CONTROL.INI")));
}

// Writers in several processes at once: each write reads, edits and replaces the file under
// the lock, so no write is lost and no reader sees a torn file.
TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 6;
  constexpr int kKeysEach = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Test assertions in a child do not reach the parent, so the child gathers its result here
      // and reports it through its exit code. After a first failure the && stops further writes.
      bool ok = true;
      for (int k = 0; k < kKeysEach; ++k) {
        // The key doubles as its value and names its writer and round, so a lost or mixed-up write
        // can be told from the file.
        std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
        ok = ok && WritePrivateProfileString("Shared", key.c_str(), key.c_str(), "CONTROL.INI");
        char buffer[144];
        // Every read sees a whole file: the key of an earlier round is always there.
        std::string earlier = "w" + std::to_string(w) + "k0";
        GetPrivateProfileString("Shared", earlier.c_str(), "", buffer, sizeof buffer,
                                "CONTROL.INI");
        ok = ok && earlier == buffer;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = vistrel_test::SplitLines(Text());
  // One header and 6 times 40 keys make 241 lines; fewer would mean that a writer replaced the
  // file from an outdated copy.
  EXPECT_EQ(lines.size(), 1u + kWriters * kKeysEach);
  EXPECT_EQ(lines.front(), "[Shared]");
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeysEach; ++k) {
      std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
      EXPECT_EQ(Get("Shared", key.c_str()), key);
    }
  }
}

// One predicate says which values read back whole; a write refuses with EINVAL exactly those it
// refuses, and every value it accepts reads back as written.
// Values with blanks around them are written and read back trimmed, as in Windows; only a line
// break cannot be written. ProfileValueReadsBack tells the values that come back whole.
TEST_F(ProfileTest, AValueReadsBackWholeUnlessAReadTrimsOrEndsIt) {
  Put("[S]\nk=v\n");
  struct Case {
    std::string value;
    bool whole;
    // Either 0 or EINVAL. After a refusal the stored k=v is untouched, which is why those rows
    // read back as v.
    int written;           // what the write answers
    std::string readBack;  // what a read then gives
  } cases[] = {
      {"v", true, 0, "v"},          {"", true, 0, ""},
      {"a b", true, 0, "a b"},      {"a\tb", true, 0, "a\tb"},
      {" v", false, 0, "v"},        {"v ", false, 0, "v"},
      {"\tv", false, 0, "v"},       {"v\t", false, 0, "v"},
      {"  ", false, 0, ""},         {"two\nlines", false, EINVAL, "v"},
      {"cr\r", false, EINVAL, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.value + "\"");
    // Stricter than the write: a value with blanks at its ends is accepted and stored, but does
    // not come back whole.
    EXPECT_EQ(ProfileValueReadsBack(c.value), c.whole);
    PROFILEKEY change{"k", c.value.c_str()};
    EXPECT_EQ(WritePrivateProfileKeys("S", {&change, 1}, "CONTROL.INI"), c.written);
    EXPECT_EQ(Get("S", "k"), c.readBack);
    // Restores the start text after each row, so that v after a refused write proves the file was
    // left alone and is not a remnant of the row before.
    Put("[S]\nk=v\n");
  }
  // A zero byte would end the value as a write sees it.
  EXPECT_FALSE(ProfileValueReadsBack(std::string("a\0b", 3)));
}

// The inputs that the profile fuzzer once failed on.
TEST_F(ProfileTest, FuzzerInputsRoundTrip) {
  std::filesystem::path inputs = VISTREL_SOURCE_DIR "/tests/platform/kernel/inputs";
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inputs)) {
    SCOPED_TRACE(entry.path().filename().string());
    // Works in the fixture's folder, since the checker must be given the directory that the
    // profile functions use. It writes the input over CONTROL.INI first, so nothing carries over
    // from the previous input.
    vistrel_test::ProfileRoundTrip roundTrip(scratch_.Root());
    // An empty text means that every check held; otherwise the text says which one failed.
    EXPECT_EQ(roundTrip.Check(ReadText(entry.path())), "");
    ++count;
  }
  // Without this, an inputs folder with no files in it would let the test pass without checking
  // anything.
  EXPECT_GT(count, 0u);
}

}  // namespace
