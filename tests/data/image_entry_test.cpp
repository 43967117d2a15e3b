/*
 * Checks how the text of a picture entry is decoded into a record, composed from one, selected
 * from the list and stored in it. Describe flattens a record into one line, so decoding tests
 * compare strings, and the round trip runs ComposeEntry and DecodeEntry against each other.
 * Selecting and storing work on the shared AppState and CurrentEntry records, whose nextEntry
 * names the entry to be handled next. These records outlive a test, so they have to be put into a
 * known state before use.
 */
#include "data/image_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/settings_store.h"
#include "tests/data/saver_settings_fixture.h"

namespace vistrel {
namespace {

// One line per decoded record: "path|red green blue|seconds delay|flags|location", with a
// trailing "|movie" for movies, so that a table row shows every field at once.
std::string Describe(const CurrentEntryRecord& r) {
  // The keywords come in this fixed order whatever their order in the entry. ComposeEntry has
  // another one, with Floating, Centered and Left-Right before FadeOut.
  std::string flags;
  auto add = [&flags](bool set, const char* name) {
    if (set) flags += flags.empty() ? name : std::string(" ") + name;
  };
  add(r.flip, "Flip");
  add(r.twirl, "Twirl");
  add(r.invert, "Invert");
  add(r.fadeOut, "FadeOut");
  add(r.wipe, "Wipe");
  add(r.dropOut, "DropOut");
  add(r.floating, "Floating");
  add(r.centered, "Centered");
  add(r.leftRight, "Left-Right");
  return r.path + "|" + std::to_string(r.backRed) + " " + std::to_string(r.backGreen) + " " +
         std::to_string(r.backBlue) + "|" + std::to_string(r.secondsOnScreen) + " " +
         std::to_string(r.delayMs) + "|" + flags + "|" + std::to_string(r.location) +
         (r.isMovie ? "|movie" : "");
}

// A new record starts with colours of 192 and with Flip, Twirl and Invert on, as the composing
// tests show. The zeros and empty flags expected for "" therefore prove that decoding clears them.
std::string Decoded(std::string_view entry) {
  CurrentEntryRecord record;
  DecodeEntry(entry, record);
  return Describe(record);
}

struct DecodeCase {
  const char* entry;
  const char* expected;
};

TEST(DecodeEntryTest, FieldsFlagsAndLocation) {
  // Cutting to 16 bits gives 70000 - 65536 = 4464, and 32768 turns into -32768. 2147483647 has the
  // low bits $FFFF and becomes -1. 2147483648 no longer fits a signed 32-bit number and gives 0,
  // whereas $FFFFFFFF is accepted as -1. Text without a comma has no path. In the entry whose
  // fifth field is Location=7, that field counts twice: as a delay it is no number and gives 0,
  // but the location is still found.
  const std::vector<DecodeCase> cases = {
      {R"(C:\A.BMP,255,0,0,10,20,Flip,Wipe)", R"(C:\A.BMP|255 0 0|10 20|Flip Wipe|0)"},
      {R"(C:\A.BMP,255,0,0)", R"(C:\A.BMP|255 0 0|0 0||0)"},
      {"no comma Flip", "|0 0 0|0 0||0"},
      {"", "|0 0 0|0 0||0"},
      // Blanks before a number are skipped; anything else around it makes it 0.
      {"p,  12,7x,$1F,+5,-3", "p|12 0 31|5 -3||0"},
      {"p, ,,12 ,$,-", "p|0 0 0|0 0||0"},
      {"p,0x10,$g,1e3,--1,+-1", "p|0 0 0|0 0||0"},
      // Numbers keep their low 16 bits; a number beyond 32 bits is no number.
      {"p,70000,-70000,$FFFF,32768,99999999999", "p|4464 -4464 -1|-32768 0||0"},
      {"p,2147483647,-2147483648,2147483648,$FFFFFFFF,$100000000", "p|-1 0 0|-1 0||0"},
      // Fields after the fifth are keywords; they match case-sensitively, in any order.
      {"p,1,2,3,4,5,Flip,Twirl,Invert,Floating,Centered,Left-Right,FadeOut,Wipe,DropOut",
       "p|1 2 3|4 5|Flip Twirl Invert FadeOut Wipe DropOut Floating Centered Left-Right|0"},
      {"p,0,0,0,0,0,flip,WIPE,left-right", "p|0 0 0|0 0||0"},
      {R"(C:\PICS\CAT.BMP,0,0,0,5,0,,Twirl,Wipe)", R"(C:\PICS\CAT.BMP|0 0 0|5 0|Twirl Wipe|0)"},
      // A keyword inside a field still counts, as in hand-written lists.
      {"p,0,0,0,0,0,FlipTwirl", "p|0 0 0|0 0|Flip Twirl|0"},
      // The location keeps all 32 bits.
      {R"(C:\PICS\CAT.BMP,0,0,0,5,0,Flip,Centered,Location=103680)",
       R"(C:\PICS\CAT.BMP|0 0 0|5 0|Flip Centered|103680)"},
      {"p,0,0,0,5,0,Location=$7FFFFFFF", "p|0 0 0|5 0||2147483647"},
      {"p,0,0,0,5,0,Location=-1", "p|0 0 0|5 0||-1"},
      {"p,0,0,0,5,0,Location=3000000000", "p|0 0 0|5 0||0"},
      {"p,0,0,0,5,0,Location=12abc", "p|0 0 0|5 0||0"},
      {"p,0,0,0,5,Location=7", "p|0 0 0|5 0||7"},
      // The path is a file name: words in it switch nothing on and give no location.
      {"/home/Wipe/Flip.bmp,0,0,0,1,1,Twirl", "/home/Wipe/Flip.bmp|0 0 0|1 1|Twirl|0"},
      {"/WIPE/a.bmp,0,0,0,1,1,Wipe", "/WIPE/a.bmp|0 0 0|1 1|Wipe|0"},
      {"/x/Location=5/a.bmp,0,0,0,1,1", "/x/Location=5/a.bmp|0 0 0|1 1||0"},
      {"/x/Location=5/a.bmp,0,0,0,1,1,Flip,Location=77", "/x/Location=5/a.bmp|0 0 0|1 1|Flip|77"},
  };
  for (const DecodeCase& c : cases)
    EXPECT_EQ(Decoded(c.entry), c.expected) << "entry: " << c.entry;
}

TEST(DecodeEntryTest, MovieKeepsDelayAndFlags) {
  CurrentEntryRecord record;
  record.delayMs = 77;
  record.flip = false;
  record.fadeOut = true;
  // For a movie the colours, seconds and location are read, but the delay stays 77 instead of 5.
  // Wipe is not switched on, and Twirl and Invert keep the values the record started with.
  DecodeEntry(R"(C:\MOVIES\clip.avi,1,2,3,4,5,Wipe,Location=9)", record);
  EXPECT_EQ(Describe(record), R"(C:\MOVIES\clip.avi|1 2 3|4 77|Twirl Invert FadeOut|9|movie)");

  // The same record is used again to show that a picture entry overwrites everything the movie
  // left, including the location and the movie mark.
  DecodeEntry("C:\\A.BMP,0,0,0,5,6,Wipe", record);
  EXPECT_EQ(Describe(record), "C:\\A.BMP|0 0 0|5 6|Wipe|0");
}

TEST(DecodeEntryTest, MoviePathTestIgnoresCase) {
  // The extension counts anywhere in the path, even in a directory name, but it needs its dot:
  // "aavi" is no movie.
  for (const char* path : {"a.AVI", "a.avi", "A.Avi", "/films.avi/x.bmp"})
    EXPECT_TRUE(IsMoviePath(path)) << path;
  for (const char* path : {"a.bmp", "aavi", ".AV", ""})
    EXPECT_FALSE(IsMoviePath(path)) << path;
}

// Field n starts after the nth comma, so field 0 is the path, which is no number here and gives 0.
// An empty field gives 0 too.
TEST(EntryFieldTest, CountsCommasFromTheStart) {
  const std::string entry = "p,1,,3";
  EXPECT_EQ(EntryField(entry, 1), 1);
  EXPECT_EQ(EntryField(entry, 2), 0);
  EXPECT_EQ(EntryField(entry, 3), 3);
  EXPECT_EQ(EntryField(entry, 4), 0);  // fewer commas than asked for
  EXPECT_EQ(EntryField(entry, 0), 0);
  EXPECT_EQ(EntryPath(",1,2"), "");
  EXPECT_EQ(EntryPath("a b,1"), "a b");
}

class SelectNextEntryTest : public ::testing::Test {
 protected:
  // Entries count from 1 and slot 0 stays empty. The number in each entry's first colour and times
  // matches its place in the list.
  void SetUp() override {
    ResetAppState();
    ResetCurrentEntry();
    AppStateRecord& app = AppState();
    app.imageList[1] = "one.bmp,1,0,0,1,1,Flip";
    app.imageList[2] = "two.bmp,2,0,0,2,2,Twirl";
    app.imageList[3] = "three.bmp,3,0,0,3,3,Wipe";
    app.entryCount = 3;
  }
};

TEST_F(SelectNextEntryTest, AdvancesAndWrapsAfterTheLast) {
  // nextEntry is the entry to decode now and is moved on afterwards. Entry 2 leaves 3, and entry 3
  // equals entryCount, so the index returns to 1.
  AppState().nextEntry = 2;
  SelectNextEntry();
  EXPECT_EQ(CurrentEntry().path, "two.bmp");
  EXPECT_EQ(AppState().nextEntry, 3);
  SelectNextEntry();
  EXPECT_EQ(CurrentEntry().path, "three.bmp");
  EXPECT_TRUE(CurrentEntry().wipe);
  EXPECT_EQ(AppState().nextEntry, 1);
}

TEST_F(SelectNextEntryTest, EntryZeroAndIndexesOutsideTheListDecodeAsEmpty) {
  // The list holds entries 1 to 50, so 51 is the first index past it. The index goes to 1 from all
  // of these values; merely adding one would turn -4 into -3.
  for (std::int16_t index : {0, -4, 51, 300}) {
    AppState().nextEntry = index;
    SelectNextEntry();
    EXPECT_EQ(Describe(CurrentEntry()), "|0 0 0|0 0||0") << index;
    EXPECT_EQ(AppState().nextEntry, 1) << index;
  }
}

TEST(ComposeEntryTest, KeywordsInTheirOrder) {
  // The colours and the first three flags are not set here, so the expected text also pins down
  // the defaults of a new record.
  CurrentEntryRecord record;
  record.path = R"(C:\PICS\CAT.BMP)";
  record.secondsOnScreen = 10;
  record.delayMs = 10;
  record.floating = true;
  EXPECT_EQ(ComposeEntry(record),
            R"(C:\PICS\CAT.BMP,192,192,192,10,10,Flip,Twirl,Invert,Floating)");

  record = CurrentEntryRecord{.path = "p",
                              .backRed = -1,
                              .backGreen = 0,
                              .backBlue = 255,
                              .secondsOnScreen = -32768,
                              .delayMs = 32767,
                              .flip = false,
                              .twirl = false,
                              .invert = false};
  EXPECT_EQ(ComposeEntry(record), "p,-1,0,255,-32768,32767");  // six fields, no trailing comma

  // With Flip off but other keywords present, Flip's place stays as an empty field, hence the two
  // commas before Twirl.
  record.twirl = record.wipe = true;
  EXPECT_EQ(ComposeEntry(record), "p,-1,0,255,-32768,32767,,Twirl,Wipe");

  record = CurrentEntryRecord{.path = "p",
                              .flip = true,
                              .twirl = true,
                              .invert = true,
                              .fadeOut = true,
                              .wipe = true,
                              .dropOut = true,
                              .floating = true,
                              .centered = true,
                              .leftRight = true};
  EXPECT_EQ(
      ComposeEntry(record),
      "p,192,192,192,0,0,Flip,Twirl,Invert,Floating,Centered,Left-Right,FadeOut,Wipe,DropOut");
}

TEST(ComposeEntryTest, EveryFlagCombinationDecodesBack) {
  // Nine flags give 2^9 = 512 combinations. Bit i sets flags[i], so 5 switches on Flip and Invert.
  // The negative colour and delay check that signs survive the round trip as well.
  for (int bits = 0; bits < 512; ++bits) {
    CurrentEntryRecord record{.path = "/pics/Cat.bmp",
                              .backRed = 12,
                              .backGreen = -3,
                              .backBlue = 255,
                              .secondsOnScreen = 30,
                              .delayMs = -7};
    bool* flags[] = {&record.flip,     &record.twirl,    &record.invert,
                     &record.fadeOut,  &record.wipe,     &record.dropOut,
                     &record.floating, &record.centered, &record.leftRight};
    for (int i = 0; i < 9; ++i)
      *flags[i] = (bits >> i) & 1;
    // A new record for each round, so no flag can be left over from the combination before.
    CurrentEntryRecord decoded;
    DecodeEntry(ComposeEntry(record), decoded);
    EXPECT_EQ(Describe(decoded), Describe(record)) << "flags " << bits;
  }
}

using StoreEntryTest = testing::SaverSettingsTest;

// The last two fields are the expected results; storedAt is at once the list slot, the number in
// the settings key and the new nextEntry.
struct StoreCase {
  const char* name;
  std::int16_t entryCount, nextEntry;  // before
  std::int16_t storedAt, countAfter;   // nextEntry is storedAt afterwards
};

TEST_F(StoreEntryTest, StoresInTheListAndUnderItsKey) {
  // The index is first brought into range: 7 with two entries becomes 3, and 51 with a full list
  // becomes 50. The count grows only when the slot lies just past the last entry, so replacing
  // entry 2 of 3 leaves it at 3.
  const std::vector<StoreCase> cases = {
      {"appends after the last entry", 1, 2, 2, 2},
      {"replaces an entry in place", 3, 2, 2, 3},
      {"a full list replaces entry 50", 50, 51, 50, 50},
      {"an index past the end appends without a gap", 2, 7, 3, 3},
  };
  const std::string text = "new.bmp,0,0,0,2,2";
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the settings of the previous case, whose key would otherwise be found by the loop
    // below.
    WriteControlIni("");
    AppStateRecord& app = AppState();
    app.entryCount = c.entryCount;
    app.nextEntry = c.nextEntry;
    StoreEntry(text);
    EXPECT_EQ(app.entryCount, c.countAfter);
    EXPECT_EQ(app.nextEntry, c.storedAt);
    EXPECT_EQ(app.imageList[c.storedAt], text);
    // Goes one past the last list entry, so a write under key 51 would be noticed. The other keys
    // have to be absent: storing writes the one entry, not the list.
    for (int i = 1; i <= 51; ++i)
      EXPECT_EQ(ReadSettingText(ImageKey(i), kNotFound), i == c.storedAt ? text : kNotFound) << i;
  }
}

// Each condition is tried alone: first a test run with the valid index 1, then no test run but
// index 0.
TEST_F(StoreEntryTest, StoresNothingDuringATestOrForTheAddRow) {
  AppStateRecord& app = AppState();
  app.singleImageTest = true;
  app.nextEntry = 1;
  StoreEntry("t.bmp,0,0,0,2,2");
  app.singleImageTest = false;
  app.nextEntry = 0;
  StoreEntry("t.bmp,0,0,0,2,2");
  EXPECT_EQ(app.entryCount, 0);
  EXPECT_EQ(app.imageList[0], "");
  EXPECT_EQ(app.imageList[1], "");
  EXPECT_EQ(ControlIni(), "");
}

// The argument is the next entry, whose location is where the file decoded last ends. With 2 the
// file of entry 1 runs from 103680 to 110000, which is 6320 bytes. With 1 the index has just
// wrapped, so the last file ends where the list begins. The result 0 means that no end is known.
TEST(StoredFileEndTest, EndsAtTheNextLocationOrAtTheList) {
  ImageList list;
  list[1] = "a.bmp,0,0,0,1,1,Location=103680";
  list[2] = "b.bmp,0,0,0,1,1,Location=110000";
  list[3] = "c.bmp,0,0,0,1,1";
  const std::int32_t listOffset = 130000;
  EXPECT_EQ(StoredFileEnd(list, 2, listOffset), 110000);  // entry 1 was decoded last
  EXPECT_EQ(StoredFileEnd(list, 1, listOffset), listOffset);
  EXPECT_EQ(StoredFileEnd(list, 3, listOffset), 0);  // the next entry has no location
  EXPECT_EQ(StoredFileEnd(list, 60, listOffset), 0);

  // The form without arguments takes the list, the next entry and the list offset from AppState
  // and has to give the same answer.
  ResetAppState();
  AppState().imageList = list;
  AppState().listOffset = listOffset;
  AppState().nextEntry = 2;
  EXPECT_EQ(StoredFileEnd(), 110000);
}

}  // namespace
}  // namespace vistrel
