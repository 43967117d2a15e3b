#include "data/saver_file_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/image_entry.h"
#include "tests/data/hand_made_maker.h"
#include "tests/data/scratch_directory.h"

namespace vistrel {
namespace {

using testing::ReadWholeFile;
using testing::ScratchDirectory;

using testing::Bytes;
using testing::HandMadeMaker;
using testing::kReference;

TEST(ComposeListTest, EachEntryGetsItsLocationAndALineBreak) {
  ImageList list;
  list[1] = "a.bmp,0,0,0,5,0,Flip";
  list[2] = "b.avi,1,2,3,4,5";
  StoredFiles stored{.listOffset = 0};
  // Entries count from 1, so the 0 in front is a filler and entry 1 gets 103680.
  stored.locations = {0, 103680, 2147483647};
  EXPECT_EQ(ComposeList(list, 2, stored),
            "\r\na.bmp,0,0,0,5,0,Flip,Location=103680\r\nb.avi,1,2,3,4,5,Location=2147483647\r\n");
  // The leading line break is written even for an empty list. The reader skips two bytes before
  // the first line, so it belongs to the format and not to an entry.
  EXPECT_EQ(ComposeList(list, 0, stored), "\r\n");
  auto records = MakeHeaderRecords(209152);
  EXPECT_EQ(std::vector<std::int32_t>(
                {records.reserved0, records.marker, records.reserved2, records.listOffset}),
            (std::vector<std::int32_t>{0, 2, 0, 209152}));
}

// A refusal comes back as an error text instead of a shortened list. A line break inside an entry
// would be read back as two entries, and a line over 255 characters would lose its end, including
// the location.
TEST(ComposeListTest, EntriesThatCannotBeListedAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    int entryCount;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"line break in an entry", {"a.bmp,0,0,0,1,1\r\nb.bmp"}, 1, "line break"},
      {"entry too long to read back", {std::string(245, 'x')}, 1, "256 characters long"},
      {"too many entries", {}, 51, "at most 50"},
      {"a negative count", {}, -1, "at most 50"},
  };
  for (const Case& c : cases) {
    ImageList list;
    for (std::size_t i = 0; i < c.entries.size(); ++i)
      list[static_cast<int>(i) + 1] = c.entries[i];
    auto checked = CheckListEntries(list, c.entryCount);
    ASSERT_FALSE(checked) << c.name;
    EXPECT_NE(checked.error().find(c.error), std::string::npos)
        << c.name << ": " << checked.error();
  }
  ImageList longest;
  longest[1] = std::string(244, 'x');  // with ",Location=0": the longest line that reads back
  EXPECT_TRUE(CheckListEntries(longest, 1));
}

// Whether an entry fits is measured on the line actually written, with its real location.
TEST(ComposeListTest, AnEntryFitsWhenTheLineWrittenForItDoes) {
  struct Case {
    std::size_t length;
    std::int32_t location;
    bool fits;
  };
  // The suffix is 10 characters plus the digits of the location: 103680 has 6, so 239 + 16 = 255
  // fits and 240 does not; 2147483647 has 10, so 235 + 20 = 255 is the limit.
  const Case cases[] = {
      {244, 0, true},       {245, 0, false},         {239, 103680, true},
      {240, 103680, false}, {235, 2147483647, true}, {236, 2147483647, false},
  };
  for (const Case& c : cases) {
    ImageList list;
    list[1] = std::string(c.length, 'x');
    StoredFiles stored;
    stored.locations[1] = c.location;
    auto composed = ComposeList(list, 1, stored);
    EXPECT_EQ(composed.has_value(), c.fits) << c.length << " at " << c.location;
    if (composed) {
      // The line break at the start, one line of the full 255 characters, and the line break that
      // ends it.
      EXPECT_EQ(composed->size(), 2u + 255u + 2u);
    }
  }
}

struct ListCase {
  const char* name;
  std::string list;  // the bytes from listOffset to the end of the file
  std::vector<std::string> expected;
};

// The reader skips two bytes without looking at them, then collects bytes up to a carriage return
// and drops the one byte after it. In "\r\nA\rXB\r\n" the X is dropped in place of a line feed,
// which gives A and B. Text with no carriage return behind it is not an entry, so a file cut off
// in mid-line loses that line.
TEST(ReadStoredListTest, LinesEndAtCarriageReturns) {
  std::string sixty = "\r\n";
  for (int i = 1; i <= 60; ++i)
    sixty += "L" + std::to_string(i) + "\r\n";
  std::vector<std::string> fifty;
  for (int i = 1; i <= 50; ++i)
    fifty.push_back("L" + std::to_string(i));
  const std::vector<ListCase> cases = {
      {"two lines", "\r\nA\r\nB\r\n", {"A", "B"}},
      {"last line without carriage return", "\r\nA\r\nB", {"A"}},
      {"byte after a carriage return is lost", "\r\nA\rXB\r\n", {"A", "B"}},
      {"carriage return at the very end", "\r\nA\r", {"A"}},
      {"start bytes are not checked", "XYA\r\n", {"A"}},
      {"empty line", "\r\n\r\n", {""}},
      {"no lines", "\r\n", {}},
      {"nothing at all", "", {}},
      {"line cut to 255",
       "\r\n" + std::string(300, 'w') + "\r\nB\r\n",
       {std::string(255, 'w'), "B"}},
      {"binary bytes are kept", std::string("\r\n\0\xff\n\r\n", 7), {std::string("\0\xff\n", 3)}},
      {"more than 50 lines", sixty, fifty},
  };
  ScratchDirectory scratch;
  // The list starts at byte 1000 behind other data, so a reader that ignored the offset would
  // return the filler.
  const std::string prefix(1000, 'i');
  for (const ListCase& c : cases) {
    const std::string path = scratch.Write("S.SCR", prefix + c.list);
    auto list = ReadStoredList(path, static_cast<std::int32_t>(prefix.size()));
    ASSERT_TRUE(list) << c.name;
    std::vector<std::string> entries;
    for (int i = 1; i <= list->entryCount; ++i)
      entries.push_back(list->imageList[i]);
    EXPECT_EQ(entries, c.expected) << c.name;
  }
}

TEST(ReadStoredListTest, AListOffsetOutsideTheFileGivesNoEntries) {
  ScratchDirectory scratch;
  const std::string path = scratch.Write("S.SCR", "\r\nA\r\nB\r\n");
  // The file has 8 bytes, so 8 is the first offset with nothing behind it. An offset outside the
  // file counts as an empty list and not as a failure; a file that cannot be opened is a failure.
  for (std::int32_t offset : {8, 9, 100000, INT32_MAX, -1, -2, INT32_MIN}) {
    auto list = ReadStoredList(path, offset);
    ASSERT_TRUE(list) << offset;
    EXPECT_EQ(list->entryCount, 0) << offset;
  }
  EXPECT_FALSE(ReadStoredList(scratch.Path("missing.scr"), 0));
}

TEST(ReadHeaderRecordsTest, OnlyTheWholeValueTwoMarksAGeneratedSaver) {
  ScratchDirectory scratch;
  struct Case {
    std::int32_t marker;
    bool generated;
  };
  // In 0x00010002 the low 16 bits are 2, so this case fails if the marker is compared as a 16-bit
  // value.
  for (Case c : {Case{0, false}, Case{2, true}, Case{0x00010002, false}, Case{-2, false}}) {
    // The file ends right behind the four 4-byte records, the shortest length that is accepted.
    // One byte less is refused below.
    std::string file(kReference.headerRecords + 16, '\0');
    // The first and third records are filled with 7 and 9 to show that they have no say in whether
    // the file counts as a generated saver.
    std::int32_t records[4] = {7, c.marker, 9, 123456};
    std::memcpy(file.data() + kReference.headerRecords, records, sizeof records);
    auto read = ReadHeaderRecords(scratch.Write("R.SCR", file), kReference);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GeneratedSaver(), c.generated) << c.marker;
    EXPECT_EQ(read->listOffset, 123456);
  }
  const std::string tooShort =
      scratch.Write("T.SCR", std::string(kReference.headerRecords + 15, '\0'));
  EXPECT_FALSE(ReadHeaderRecords(tooShort, kReference));
  const std::string noDescription = scratch.Write("U.SCR", std::string(3155, '\0'));
  EXPECT_FALSE(ReadDescription(noDescription, kReference));
}

// The reading operations on the running executable, here a hand-made file named as AppState's
// programFile.
class OwnFileTest : public ::testing::Test {
 protected:
  // The layout is set by hand, because the files in these tests are not taken from the running
  // program and their offsets are those of kReference.
  void SetUp() override {
    ResetAppState();
    SetProgramLayout(kReference);
  }
  // The layout outlives a test, so it is cleared here; otherwise a later test would use these
  // offsets on a different file.
  void TearDown() override { SetProgramLayout(std::nullopt); }

  ScratchDirectory scratch;
};

TEST_F(OwnFileTest, TheMakerReadsItsDescriptionButNoList) {
  std::string maker = HandMadeMaker();
  maker.replace(kReference.descriptionField, kDescriptionFieldSize,
                Bytes(MakeDescriptionField("Vistrel")));
  AppState().programFile = scratch.Write("MAKER.SCR", maker);
  // The header records leave generatedSaver false, and the list reader then returns without
  // entries. With the two calls swapped it would decide on a stale flag.
  ReadHeaderRecords();
  ReadStoredList();
  ReadDescription();
  EXPECT_FALSE(AppState().generatedSaver);
  EXPECT_EQ(AppState().entryCount, 0);
  EXPECT_EQ(AppState().nextEntry, 0);
  EXPECT_EQ(AppState().saverDescription, "Vistrel");
}

TEST_F(OwnFileTest, AGeneratedSaverReadsItsList) {
  // The maker is cut to its bare image first, so that the list appended below begins exactly at
  // imageLength, the offset stored in the header records.
  std::string saver = HandMadeMaker().substr(0, kReference.imageLength);
  saver.replace(kReference.descriptionField, kDescriptionFieldSize,
                Bytes(MakeDescriptionField("Two")));
  HeaderRecords records = MakeHeaderRecords(kReference.imageLength);
  saver.replace(kReference.headerRecords, sizeof records,
                std::string(reinterpret_cast<const char*>(&records), sizeof records));
  ImageList list;
  list[1] = "a.bmp,0,0,0,1,1";
  list[2] = "b.bmp,0,0,0,1,1,Wipe";
  // StoredFiles{} holds no locations, so each line gets ",Location=0", which the list read back
  // still carries at its end.
  saver += ComposeList(list, 2, StoredFiles{}).value();
  AppState().programFile = scratch.Write("NEW.SCR", saver);
  ReadHeaderRecords();
  ReadStoredList();
  ReadDescription();
  EXPECT_TRUE(AppState().generatedSaver);
  EXPECT_EQ(AppState().listOffset, kReference.imageLength);
  EXPECT_EQ(AppState().entryCount, 2);
  // With at least one entry loaded the next one is number 1; in the maker, which has none, it
  // stays 0.
  EXPECT_EQ(AppState().nextEntry, 1);
  EXPECT_EQ(AppState().imageList[2], "b.bmp,0,0,0,1,1,Wipe,Location=0");
  EXPECT_EQ(AppState().saverDescription, "Two");
}

TEST_F(OwnFileTest, AnUnreadableOwnFileIsTheRunTimeError) {
  struct Case {
    const char* name;
    std::string programFile;
    // The pointer type picks the overload without arguments, which reads programFile and reports
    // code 100 on failure.
    std::expected<void, OwnFileError> (*read)();
    const char* what;
  };
  const std::string missing = scratch.Path("missing.scr");
  const std::string shortFile = scratch.Write("SHORT.SCR", std::string(3000, '\0'));
  const Case cases[] = {
      {"header records of a missing file", missing, ReadHeaderRecords, "missing.scr"},
      {"description of a missing file", missing, ReadDescription, "missing.scr"},
      {"header records of a short file", shortFile, ReadHeaderRecords, "header records"},
      {"stored list of a missing file", missing, ReadStoredList, "missing.scr"},
  };
  for (const Case& c : cases) {
    AppState().programFile = c.programFile;
    // Without this flag the list reader would take the file for a maker and return successfully
    // before opening it.
    AppState().generatedSaver = true;
    auto read = c.read();
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().code, 100) << c.name;
    EXPECT_NE(read.error().what.find(c.what), std::string::npos)
        << c.name << ": " << read.error().what;
  }
}

TEST_F(OwnFileTest, ALayoutIsReadFromTheOwnFileOnFirstUse) {
  SetProgramLayout(std::nullopt);
  AppState().programFile = scratch.Write("NOT-ELF.SCR", "just text");
  // EXPECT_EXIT runs the call in a child process. The exit with code 100 ends that child, and the
  // layout in this process is still unset, so the next call can read it from another file.
  EXPECT_EXIT(ProgramLayout(), ::testing::ExitedWithCode(100), "not a Vistrel executable");
  AppState().programFile = "/proc/self/exe";
  EXPECT_EQ(ProgramLayout().imageLength, ReadLayoutOffsets("/proc/self/exe")->imageLength);
}

// This test program links the image regions, so its own file is a Vistrel executable.
class ElfLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    self = ReadWholeFile("/proc/self/exe");
    // ReadWholeFile returns an empty string on failure. Stopping here keeps the patches below from
    // running past the end of the copy.
    ASSERT_GT(self.size(), 4096u);
  }

  std::string self;
  ScratchDirectory scratch;
};

TEST_F(ElfLayoutTest, ReadsTheRegionsOfABuiltExecutable) {
  auto layout = ReadLayoutOffsets("/proc/self/exe");
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(static_cast<std::size_t>(layout->imageLength), self.size());
  EXPECT_EQ(layout->headerRecords % 4, 0);
  EXPECT_EQ(self.substr(layout->headerRecords, 16), std::string(16, '\0'));
  EXPECT_EQ(self.substr(layout->descriptionField, kDescriptionFieldSize),
            std::string("\x10SCRNSAVE Vistrel") + std::string(39, '\0'));
  EXPECT_EQ(ReadDescription("/proc/self/exe", *layout), "Vistrel");
  EXPECT_EQ(layout->builtInPictureLength, 0) << "only the maker links the built-in picture";

  // Bytes appended behind the image are not part of it.
  auto withPicture =
      ReadLayoutOffsets(scratch.Write("MAKER.SCR", self + std::string(testing::kBuiltInPicture)));
  ASSERT_TRUE(withPicture);
  EXPECT_EQ(withPicture->imageLength, layout->imageLength);
  EXPECT_EQ(withPicture->descriptionField, layout->descriptionField);
  EXPECT_EQ(withPicture->headerRecords, layout->headerRecords);
}

TEST_F(ElfLayoutTest, DamagedOrForeignFilesAreRefused) {
  // Overwrites as many bytes as it is given, so the copy keeps its length and the other offsets in
  // it stay valid.
  auto patched = [this](std::size_t offset, std::string_view bytes) {
    std::string copy = self;
    copy.replace(offset, bytes.size(), bytes);
    return copy;
  };
  std::string renamed = self;
  // Changing the last of the 16 characters in place keeps the file's structure intact. It also
  // lets the search go on from the same position, since the changed name no longer matches there.
  for (std::size_t at = 0; (at = renamed.find(".vistrel_records", at)) != std::string::npos;)
    renamed[at + 15] = 'z';
  // Eight bytes of 0x7f make a 64-bit offset far beyond any real file that is still positive when
  // read as a signed number.
  const std::string hugeOffset(8, '\x7f');
  struct Case {
    const char* name;
    std::string file;
  };
  // The patched positions are fields of the 64-bit ELF header: 4 class, 5 byte order, 0x20 and
  // 0x28 the program and section header offsets, 0x3A section entry size, 0x3C section count, 0x3E
  // name table index. A literal passed as a string_view ends at its first zero byte, so the zero
  // count is passed as a std::string, and the entry size changes in its low byte, from 64 to 16.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"text", "#!/bin/sh\necho hello\n"},
      {"truncated header", self.substr(0, 40)},
      {"truncated file", self.substr(0, self.size() / 2)},
      {"one byte short", self.substr(0, self.size() - 1)},
      {"broken magic", patched(1, "X")},
      {"32-bit class", patched(4, "\x01")},
      {"big-endian", patched(5, "\x02")},
      {"section table beyond the end", patched(0x28, hugeOffset)},
      {"program headers beyond the end", patched(0x20, hugeOffset)},
      {"no sections", patched(0x3C, std::string(2, '\0'))},
      {"odd section entry size", patched(0x3A, "\x10\x00")},
      {"name table index out of range", patched(0x3E, "\xff\xff")},
      {"sections renamed", renamed},
  };
  for (const Case& c : cases) {
    auto layout = ReadLayoutOffsets(scratch.Write("BAD.SCR", c.file));
    ASSERT_FALSE(layout) << c.name;
    // Finding the prefix at position 0 means that the message starts with it, whatever detail
    // follows.
    EXPECT_EQ(layout.error().rfind("not a Vistrel executable: ", 0), 0u) << layout.error();
  }
  EXPECT_FALSE(ReadLayoutOffsets(scratch.Path("missing")));
  // A directory can be opened on Linux but not read as a file, and is refused as well.
  EXPECT_FALSE(ReadLayoutOffsets(scratch.Root()));
}

}  // namespace
}  // namespace vistrel
