/*
 * Runs the settings store against real CONTROL.INI and WIN.INI files in a scratch directory. A
 * test writes the file, puts AppState in a known state, calls the store, and then compares the
 * list in memory, the keys on disk, or both, because a list edit has to leave the two in
 * agreement. AppState is shared, so tests that loop over cases reset it and name the section again
 * before each case. The write tests also check what a caller learns from a failure and which
 * failures reach the program's teller.
 */
#include "data/settings_store.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "tests/data/saver_settings_fixture.h"

namespace vistrel {
namespace {

using SettingsStoreTest = testing::SaverSettingsTest;

std::vector<std::string> LoadedList() {
  std::vector<std::string> entries;
  // Entries are numbered from 1, as the keys are, so slot 0 is not read.
  for (int i = 1; i <= AppState().entryCount; ++i)
    entries.push_back(AppState().imageList[i]);
  return entries;
}

struct ListCase {
  const char* name;
  std::string section;  // lines of [Screen Saver.Test]
  std::vector<std::string> expected;
};

// A key that is missing and a key whose value is the not-found text look the same to the loader,
// so both end the list there: image4 after a gap and image3 after "Not Found" are not reached.
TEST_F(SettingsStoreTest, LoadListEndsAtTheFirstMissingKey) {
  const std::string long200(200, 'x');
  const std::vector<ListCase> cases = {
      {"gap after image2", "image1=a\nimage2=b\nimage4=d\n", {"a", "b"}},
      {"no image key", "PWProtected=1\n", {}},
      {"sentinel value ends the list", "image1=a\nimage2=Not Found\nimage3=c\n", {"a"}},
      {"case and blanks of keys", "IMAGE1 = a,1\n  Image2=b\n", {"a,1", "b"}},
      {"value cut to 143", "image1=" + long200 + "\n", {long200.substr(0, 143)}},
  };
  for (const ListCase& c : cases) {
    // The section [Other] comes first and has an image1 of its own, so a lookup that ignored
    // section names would load "other", even in the case without image keys.
    WriteControlIni("[Other]\nimage1=other\n[Screen Saver.Test]\n" + c.section);
    // Without the reset, the list of the previous case would still be in memory, and a list that
    // is already there is not loaded again.
    ResetAppState();
    AppState().settingsSection = "Screen Saver.Test";
    LoadListFromSettings();
    EXPECT_EQ(LoadedList(), c.expected) << c.name;
    EXPECT_EQ(AppState().nextEntry, 1) << c.name;
  }
}

TEST_F(SettingsStoreTest, LoadListKeepsAListReadFromTheFile) {
  WriteControlIni("[Screen Saver.Test]\nimage1=settings\n");
  // An entryCount of 1 is what a list read from the saver's own file leaves behind. Loading from
  // the settings must then not replace "stored" with "settings".
  AppState().imageList[1] = "stored";
  AppState().entryCount = 1;
  AppState().nextEntry = 1;
  LoadListFromSettings();
  EXPECT_EQ(LoadedList(), std::vector<std::string>{"stored"});
}

TEST_F(SettingsStoreTest, LoadListReadsFiftyKeysAtMost) {
  std::string section = "[Screen Saver.Test]\n";
  // One key more than the list takes. Slot 50 must hold e50, so the limit includes the fiftieth
  // key and drops just image51.
  for (int i = 1; i <= 51; ++i)
    section += "image" + std::to_string(i) + "=e" + std::to_string(i) + "\n";
  WriteControlIni(section);
  LoadListFromSettings();
  EXPECT_EQ(AppState().entryCount, 50);
  EXPECT_EQ(AppState().imageList[50], "e50");
}

// Appends the entries to the list in memory and to the keys in the file, so both start out equal.
// The count goes up before the slot is used: the first entry after a reset lands in slot 1 and
// under the first key. It clears nothing, so the caller starts from an empty list.
void LoadList(std::initializer_list<const char*> entries) {
  AppStateRecord& app = AppState();
  for (const char* entry : entries) {
    ++app.entryCount;
    app.imageList[app.entryCount] = entry;
    WriteSettingText(ImageKey(app.entryCount), entry);
  }
}

// Reads five keys whatever entryCount says, so a gap or a stale key left behind the end of the
// list shows up in the comparison.
std::vector<std::string> KeysInSection() {
  std::vector<std::string> values;
  for (int i = 1; i <= 5; ++i)
    values.push_back(ReadSettingText(ImageKey(i), kNotFound));
  return values;
}

// How often CONTROL.INI was put in place since the watch began: each write renames a new file
// onto it.
class ReplacementCount {
 public:
  // The watch is on the folder, since a rename puts a different file under the name and a watch on
  // the old file would not follow it. IN_NONBLOCK lets Take stop at an empty queue instead of
  // waiting.
  explicit ReplacementCount(const std::string& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Both halves of each rename, so that the kernel does not fold two of them into one event.
    ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~ReplacementCount() { ::close(fd_); }
  // The object owns the descriptor; a copy would close it a second time.
  ReplacementCount(const ReplacementCount&) = delete;
  ReplacementCount& operator=(const ReplacementCount&) = delete;

  // Empties the queue of events, so a second call would count just what happened after the first.
  int Take() {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      // One read can return several events of different lengths. The next one starts after the
      // fixed part plus the len bytes of the name.
      for (char* at = buffer; at < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        // A rename inside the folder gives two events. Counting just the arrival under the name
        // CONTROL.INI makes one write count as 1.
        if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
            std::string(event->name) == "CONTROL.INI")
          ++count;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

// Deleting renumbers the keys so that the section keeps no gap, in one write of the file.
TEST_F(SettingsStoreTest, DeleteEntryRenumbersWithoutAGapInOneWrite) {
  // With a, b, c, d and k = 2, c moves to image2, d to image3, and image4 has to disappear;
  // otherwise d would be listed twice.
  struct Case {
    std::initializer_list<const char*> entries;
    int k;
    std::vector<std::string> keys;  // image1 to image5 afterwards
  } cases[] = {
      {{"a", "b", "c", "d"}, 2, {"a", "c", "d", kNotFound, kNotFound}},
      {{"a", "b", "c"}, 3, {"a", "b", kNotFound, kNotFound, kNotFound}},
      {{"a", "b", "c"}, 1, {"b", "c", kNotFound, kNotFound, kNotFound}},
      {{"a"}, 1, {kNotFound, kNotFound, kNotFound, kNotFound, kNotFound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    WriteControlIni("");
    ResetAppState();
    AppState().settingsSection = "Screen Saver.Test";
    LoadList(c.entries);
    std::vector<std::string> remaining(c.entries.begin(), c.entries.end());
    // k counts from 1 and the vector from 0: k = 2 erases index 1.
    remaining.erase(remaining.begin() + (c.k - 1));
    // The watch starts after LoadList, whose own writes would otherwise be counted too.
    ReplacementCount replacements(scratch.Root());
    DeleteEntry(c.k);
    EXPECT_EQ(replacements.Take(), 1);
    EXPECT_EQ(LoadedList(), remaining);
    EXPECT_EQ(KeysInSection(), c.keys);
    // The slot the list no longer reaches is emptied as well: slot 4 after deleting one of four.
    EXPECT_EQ(AppState().imageList[static_cast<int>(c.entries.size())], "");
  }
}

// Another configuration on the same settings changed the list after this one read it: a
// deletion never undoes that change.
TEST_F(SettingsStoreTest, DeleteEntryKeepsWhatAnotherConfigurationChanged) {
  // The entry is found by its text when its number no longer fits. With b, c, d saved, this
  // program's entry 2 is b, now image1, so c and d remain. With b, a, b saved, number 2 is a and b
  // stands in two places, so it is unclear which one is meant and nothing is deleted.
  struct Case {
    const char* name;
    std::vector<std::string> saved;  // the list in CONTROL.INI when Delete comes
    int k;                           // of this program's list a, b, c, d
    DeleteOutcome outcome;
    std::vector<std::string> after;  // in CONTROL.INI and in the program
  } cases[] = {
      {"unchanged", {"a", "b", "c", "d"}, 2, DeleteOutcome::Deleted, {"a", "c", "d"}},
      {"another entry edited", {"a", "b", "C", "d"}, 2, DeleteOutcome::Deleted, {"a", "C", "d"}},
      {"an entry before it deleted", {"b", "c", "d"}, 2, DeleteOutcome::Deleted, {"c", "d"}},
      {"an entry added",
       {"a", "b", "c", "d", "e"},
       4,
       DeleteOutcome::Deleted,
       {"a", "b", "c", "e"}},
      {"the entry edited",
       {"a", "B", "c", "d"},
       2,
       DeleteOutcome::ChangedElsewhere,
       {"a", "B", "c", "d"}},
      {"the entry deleted", {"a", "c", "d"}, 2, DeleteOutcome::ChangedElsewhere, {"a", "c", "d"}},
      {"its text twice elsewhere",
       {"b", "a", "b"},
       2,
       DeleteOutcome::ChangedElsewhere,
       {"b", "a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteControlIni("");
    ResetAppState();
    AppState().settingsSection = "Screen Saver.Test";
    LoadList({"a", "b", "c", "d"});
    std::string saved = "[Screen Saver.Test]\n";
    for (std::size_t i = 0; i < c.saved.size(); ++i)
      saved += ImageKey(static_cast<int>(i + 1)) + "=" + c.saved[i] + "\n";
    // Replaces the file behind the program's back: AppState still holds a, b, c, d.
    WriteControlIni(saved);
    EXPECT_EQ(DeleteEntry(c.k), c.outcome);
    // The list in memory follows the file in both outcomes, so after ChangedElsewhere the program
    // shows what the other configuration saved.
    EXPECT_EQ(LoadedList(), c.after);
    std::vector<std::string> keys = c.after;
    keys.resize(5, kNotFound);
    EXPECT_EQ(KeysInSection(), keys);
  }
}

TEST_F(SettingsStoreTest, DeleteOutsideTheListChangesNothing) {
  LoadList({"a", "b"});
  const std::string before = ControlIni();
  // The numbers just below and just above a list of two, and a negative one. Comparing the whole
  // file shows that it is not even rewritten differently.
  for (int k : {0, 3, -1})
    DeleteEntry(k);
  EXPECT_EQ(LoadedList(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ControlIni(), before);
}

TEST_F(SettingsStoreTest, FlagsAreWrittenAsDigitsAndReadAsIntegers) {
  WriteControlIni("[Screen Saver.Test]\nPWProtected=yes\nMakeSetup=2\n");
  // The default is for a missing key. A value that is present but not a number gives 0, hence
  // false, although the default here is true.
  EXPECT_FALSE(ReadSettingFlag(kPWProtected, true));  // no leading digit: 0
  EXPECT_TRUE(ReadSettingFlag(kMakeSetup, false));
  EXPECT_TRUE(ReadSettingFlag(kStoreBitmaps, true));  // missing: the default
  ASSERT_TRUE(WriteSettingFlag(kStoreBitmaps, false));
  EXPECT_EQ(ReadSettingText(kStoreBitmaps), "0");
  EXPECT_EQ(ReadSettingInt(kStoreBitmaps, 1), 0);
}

TEST_F(SettingsStoreTest, ADifferentDescriptionReadsAnotherSection) {
  WriteControlIni("[Screen Saver.Test]\nimage1=a\n");
  // The section name is built from the description, so after a rename the old list stays in the
  // file under the old section.
  AppState().settingsSection = std::string(kSettingsSectionPrefix) + "Renamed";
  LoadListFromSettings();
  EXPECT_EQ(AppState().entryCount, 0);
}

TEST_F(SettingsStoreTest, PasswordCodeIsCutToForty) {
  WriteControlIni("[screensaver]\nPassword=" + std::string(50, 'P') + "\n");
  EXPECT_EQ(ReadPasswordCode(), std::string(40, 'P'));
  ASSERT_TRUE(WritePasswordCode("kiC"));
  EXPECT_EQ(ReadPasswordCode(), "kiC");
  // Reads the key by file, section and name, which fixes the place the code is written to, not
  // just that reader and writer agree.
  EXPECT_EQ(ReadProfileText(kControlIni, kScreenSaverWriteSection, kPassword, ""), "kiC");
}

// A code must read back exactly as written, or its password can never be typed right again.
// The profile's ProfileValueReadsBack says which values do; here they are written and read back
// to prove it.
TEST_F(SettingsStoreTest, APasswordCodeReadsBackWholeUnlessTheProfileWouldTrimIt) {
  struct Case {
    std::string code;
    bool whole;
  };
  const Case cases[] = {
      {"kiC", true}, {"\"R}b@\"", true},  // the code of ZYWYEG: quotes at both ends stay
      {"\"", true},  {"'ab'", true},      {"a;b", true},        {"\x91\x92\xC8", true},
      {"", true},    {" ;YW(o!q", false}, {"3(<9, (J ", false}, {"\tx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The prediction and the real round trip below are held to the same expected value, so the two
    // cannot drift apart.
    EXPECT_EQ(win::ProfileValueReadsBack(c.code), c.whole);
    // The write succeeds even for a code that loses its outer blanks, so a caller has to ask
    // ProfileValueReadsBack first.
    ASSERT_TRUE(WritePasswordCode(c.code));
    EXPECT_EQ(ReadPasswordCode() == c.code, c.whole) << ReadPasswordCode();
  }
  EXPECT_FALSE(win::ProfileValueReadsBack("a\nb"));
  // The length is given because a string made from the bare literal would end at the NUL.
  EXPECT_FALSE(win::ProfileValueReadsBack(std::string("a\0b", 3)));
}

// A write that fails says which file and why. The first failure of a run is recorded and handed
// to the program's teller; later ones, and a failed password write, are only returned.
TEST_F(SettingsStoreTest, AFailedWriteSaysWhichFileAndWhyAndTheFirstIsHandedOn) {
  // Static, so that the lambda can reach it without a capture. It keeps its contents if the test
  // is repeated, hence the clear.
  static std::vector<FileError> told;
  told.clear();
  TellSettingsFailuresThrough([](const FileError& failure) { told.push_back(failure); });
  AppState().windowsDirectory = scratch.Root() + "/";
  WriteControlIni("[Screen Saver.Test]\n");
  ::chmod(scratch.Path("CONTROL.INI").c_str(), 0444);
  SettingsWrite first = WriteSettingText(kSaverDesc, "Cats");
  SettingsWrite second = WriteSettingFlag(kStoreBitmaps, false);
  SettingsWrite password = WritePasswordCode("kiC");
  ::chmod(scratch.Path("CONTROL.INI").c_str(), 0600);
  // The teller is taken off before the checks, because a failing ASSERT leaves the test at once
  // and the teller would stay on for later tests.
  TellSettingsFailuresThrough(nullptr);
  for (const SettingsWrite* write : {&first, &second, &password}) {
    ASSERT_FALSE(*write);
    EXPECT_EQ(write->error().file, scratch.Root() + "/CONTROL.INI");
    EXPECT_EQ(write->error().error, EACCES);
  }
  EXPECT_EQ(Reason(first.error()), "Permission denied");
  // Three writes failed, but one failure is told.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].file, scratch.Root() + "/CONTROL.INI");
  EXPECT_TRUE(AppState().settingsWriteFailed);
  EXPECT_EQ(ControlIni(), "[Screen Saver.Test]\n");
}

// A failed password write is recorded but told by the change-password dialog, not handed on.
TEST_F(SettingsStoreTest, AFailedPasswordWriteIsRecordedButNotHandedOn) {
  static int told = 0;
  told = 0;
  TellSettingsFailuresThrough([](const FileError&) { ++told; });
  WriteControlIni("");
  ::chmod(scratch.Path("CONTROL.INI").c_str(), 0444);
  // The order matters: this failure is the first of the run and uses up the one telling. Had the
  // text write failed first, told would be 1.
  EXPECT_FALSE(WritePasswordCode("kiC"));
  EXPECT_FALSE(WriteSettingText(kSaverDesc, "Cats"));
  ::chmod(scratch.Path("CONTROL.INI").c_str(), 0600);
  TellSettingsFailuresThrough(nullptr);
  EXPECT_TRUE(AppState().settingsWriteFailed);
  EXPECT_EQ(told, 0) << "the password failure came first: the run's failure was already told";
}

TEST_F(SettingsStoreTest, FolderKeysHoldThePathUpToItsLastSeparator) {
  EXPECT_TRUE(WriteSettingFolder(kFileSave, "/home/me/savers/new.scr"));
  EXPECT_EQ(ReadSettingText(kFileSave), "/home/me/savers/");
  // A name without a separator has no folder to store; the call returns false and the earlier
  // value stays.
  EXPECT_FALSE(WriteSettingFolder(kFileSave, "new.scr"));
  EXPECT_EQ(ReadSettingText(kFileSave), "/home/me/savers/");
}

TEST_F(SettingsStoreTest, MovieDriverKeysLiveInWinIni) {
  ASSERT_TRUE(WriteProfileText(kWinIni, kMciAvi, kDefaultVideo, "WIndow"));
  EXPECT_EQ(ReadProfileInt(kWinIni, kMciAvi, kZoomBy2, 0), 0);
  EXPECT_NE(scratch.Read("WIN.INI").find("DefaultVideo=WIndow"), std::string::npos);
  // An empty result also stands for a file that does not exist: nothing was written to
  // CONTROL.INI.
  EXPECT_EQ(ControlIni(), "");
}

}  // namespace
}  // namespace vistrel
